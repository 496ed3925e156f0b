// Parameters bound to variables. Each bindable row of a command kind lives in a field of the
// command's movement record, of its shot record, or in a slot of its parameter vector; a value
// is read with sign extension from the field's width and written back truncated to it.
#include "flows/ParamBinding.h"

#include <cstdint>

#include "core/CheckedAccess.h"
#include "data/CommandParamTable.h"
#include "data/EdCommand.h"
#include "data/ShotOptionTables.h"
#include "flows/FlowInstance.h"
#include "objects/CharaBase.h"
#include "objects/Hero.h"
#include "records/SaveData.h"
#include "rules/StatusOps.h"
#include "stage/PlayState.h"

namespace {

// Where a row lives: a field of width 1, 2 or 4 bytes, or nowhere.
struct FieldRef {
    // A null field with width 0 marks a row that has no place: ReadField reads it as 0 and
    // WriteField leaves it alone.
    void* m_lpField = nullptr;
    int32_t m_nWidth = 0;
};

// Overloading on the field's own type sets the width, so the recorded width always matches the
// real size of the field.
FieldRef Ref(int8_t& n) { return {&n, 1}; }
FieldRef Ref(int16_t& n) { return {&n, 2}; }
FieldRef Ref(int32_t& n) { return {&n, 4}; }

// The row is picked by a pointer to a 16-bit member of the movement record. A command without a
// movement record yields an empty reference.
FieldRef MoveRow(cEdCommand& cmd, int16_t cEdMove::*lpMember)
{
    if (!cmd.m_lpMove) return {};
    return Ref((*cmd.m_lpMove).*lpMember);
}

// A negative or too-large slot, such as the -1 of kind 32 row 0, yields an empty reference instead
// of indexing past the vector.
FieldRef ParamSlot(cEdCommand& cmd, int32_t nSlot)
{
    if (nSlot < 0 || static_cast<size_t>(nSlot) >= cmd.m_vParam.size()) return {};
    return Ref(cmd.m_vParam[static_cast<size_t>(nSlot)]);
}

// The rows of "ショット"; the sword and summon kinds reuse them.
FieldRef ShotRow(cEdCommand& cmd, int32_t nRow)
{
    // A command without a shot record yields an empty reference for every row.
    if (!cmd.m_lpShot) return {};
    cEdShot& s = *cmd.m_lpShot;
    // The row numbers 0 to 28 are the shot kind's own numbering, and the widths follow each
    // field's declared type. Any other number yields an empty reference.
    switch (nRow) {
    case 0: return Ref(s.m_nGraphic);
    case 1: return Ref(s.m_nZ);
    case 2: return Ref(s.m_nFormationValue[0]);
    case 3: return Ref(s.m_nFormationValue[1]);
    case 4: return Ref(s.m_nFormationValue[2]);
    case 5: return Ref(s.m_nCount);
    case 6: return Ref(s.m_nClones);
    case 7: return Ref(s.m_nAngle);
    case 8: return Ref(s.m_nAngleStep);
    case 9: return Ref(s.m_nSpread);
    case 10: return Ref(s.m_nOffsetX);
    case 11: return Ref(s.m_nOffsetXStep);
    case 12: return Ref(s.m_nOffsetY);
    case 13: return Ref(s.m_nOffsetYStep);
    case 14: return Ref(s.m_nSide);
    case 15: return Ref(s.m_nMoveValue[0]);
    case 16: return Ref(s.m_nMoveValue[1]);
    case 17: return Ref(s.m_nMoveValue[2]);
    case 18: return Ref(s.m_nSpeed);
    case 19: return Ref(s.m_nSpeedStep);
    case 20: return Ref(s.m_nAccel);
    case 21: return Ref(s.m_nAccelStep);
    case 22: return Ref(s.m_nRange);
    case 23: return Ref(s.m_nRangeStep);
    case 24: return Ref(s.m_nLife);
    case 25: return Ref(s.m_nLifeStep);
    case 26: return Ref(s.m_nVanish);
    case 27: return Ref(s.m_nPower);
    case 28: return Ref(s.m_nImpact);
    default: return {};
    }
}

// Translates a kind's row into a shot row; for example, kind 12 row 2 goes through map[2] = 27 to
// m_nPower.
template <size_t N>
FieldRef MappedShotRow(cEdCommand& cmd, int32_t nRow, const int32_t (&map)[N])
{
    // The map's bounds are checked first, so a row past the end of the map never reads beyond the
    // array.
    if (nRow < 0 || static_cast<size_t>(nRow) >= N) return {};
    return ShotRow(cmd, map[nRow]);
}

template <size_t N>
FieldRef MappedParamRow(cEdCommand& cmd, int32_t nRow, const int32_t (&map)[N])
{
    if (nRow < 0 || static_cast<size_t>(nRow) >= N) return {};
    return ParamSlot(cmd, map[nRow]);
}

// Row numbers are per kind: the same row number can land on different fields in different kinds.
// Any unlisted kind has no bindable place.
FieldRef LocateRow(int32_t nKind, int32_t nRow, cEdCommand& cmd)
{
    switch (nKind) {
    case 2:
    case 5: {
        // Kinds 2 and 5 share one row layout.
        static int16_t cEdMove::* const rows[] = {&cEdMove::m_nTargetXBlocks, &cEdMove::m_nTargetXDots,
                                                  &cEdMove::m_nTargetYBlocks, &cEdMove::m_nTargetYDots,
                                                  &cEdMove::m_nAngle,         &cEdMove::m_nAngleStep};
        // The explicit 0 to 5 check guards the six-entry member array.
        return nRow >= 0 && nRow < 6 ? MoveRow(cmd, rows[nRow]) : FieldRef{};
    }
    case 6: {
        static int16_t cEdMove::* const rows[] = {&cEdMove::m_nRadius,        &cEdMove::m_nRadiusStep,
                                                  &cEdMove::m_nTargetXBlocks, &cEdMove::m_nTargetXDots,
                                                  &cEdMove::m_nTargetYBlocks, &cEdMove::m_nTargetYDots};
        return nRow >= 0 && nRow < 6 ? MoveRow(cmd, rows[nRow]) : FieldRef{};
    }
    case 11: return ShotRow(cmd, nRow);
    case 12: {
        // Kind 12 row 0 is the shot side (14), row 1 is Z, and rows 2 and 3 are power and impact.
        static const int32_t map[] = {14, 1, 27, 28};
        return MappedShotRow(cmd, nRow, map);
    }
    case 13: {
        static const int32_t map[] = {2, 3, 4, 5, 10, 12};
        return MappedShotRow(cmd, nRow, map);
    }
    case 14: {
        // Kind 14 row 0 is the range; rows 2 to 4 are the three formation values, so they get
        // formation-dependent limits later.
        static const int32_t map[] = {22, 14, 2, 3, 4, 5, 10, 12};
        return MappedShotRow(cmd, nRow, map);
    }
    case 15: {
        static const int32_t map[] = {22, 2, 3, 4, 5, 10, 12};
        return MappedShotRow(cmd, nRow, map);
    }
    case 20: {
        // Unlike kinds 2 and 5, both block rows come before both dot rows here.
        static int16_t cEdMove::* const rows[] = {&cEdMove::m_nDistance,      &cEdMove::m_nDistanceStep,
                                                  &cEdMove::m_nTargetXBlocks, &cEdMove::m_nTargetYBlocks,
                                                  &cEdMove::m_nTargetXDots,   &cEdMove::m_nTargetYDots};
        return nRow >= 0 && nRow < 6 ? MoveRow(cmd, rows[nRow]) : FieldRef{};
    }
    case 17: {
        static const int32_t map[] = {1, 6, 7, 3, 4};
        return MappedParamRow(cmd, nRow, map);
    }
    case 19: {
        static const int32_t map[] = {13, 1, 2, 3, 4};
        return MappedParamRow(cmd, nRow, map);
    }
    case 21: {
        static const int32_t map[] = {1, 9, 12};
        return MappedParamRow(cmd, nRow, map);
    }
    case 22: {
        static const int32_t map[] = {8, 9};
        return MappedParamRow(cmd, nRow, map);
    }
    case 24: {
        static const int32_t map[] = {1};
        return MappedParamRow(cmd, nRow, map);
    }
    case 26: {
        static const int32_t map[] = {1, 2};
        return MappedParamRow(cmd, nRow, map);
    }
    case 29: {
        static const int32_t map[] = {2, 3, 4, 5, 6};
        return MappedParamRow(cmd, nRow, map);
    }
    case 32: {
        // Row 0 "ピクチャーID" has a range but no place: a binding to it changes nothing.
        static const int32_t map[] = {-1, 2, 3, 4, 5, 7};
        return MappedParamRow(cmd, nRow, map);
    }
    case 33: {
        // Kind 33 rows map straight onto slots 0 to 3.
        static const int32_t map[] = {0, 1, 2, 3};
        return MappedParamRow(cmd, nRow, map);
    }
    case 34: {
        static const int32_t map[] = {0};
        return MappedParamRow(cmd, nRow, map);
    }
    default: return {};
    }
}

// Reading sign-extends from the field's width, so a one-byte field holding 0xFF reads as -1. An
// empty reference reads as 0.
int32_t ReadField(const FieldRef& ref)
{
    switch (ref.m_nWidth) {
    case 1: return *static_cast<const int8_t*>(ref.m_lpField);
    case 2: return *static_cast<const int16_t*>(ref.m_lpField);
    case 4: return *static_cast<const int32_t*>(ref.m_lpField);
    default: return 0;
    }
}

// A narrower field keeps only its low bits, so 300 written to a one-byte field becomes 44.
void WriteField(const FieldRef& ref, int32_t nValue)
{
    switch (ref.m_nWidth) {
    case 1: *static_cast<int8_t*>(ref.m_lpField) = static_cast<int8_t>(nValue); break;
    case 2: *static_cast<int16_t*>(ref.m_lpField) = static_cast<int16_t>(nValue); break;
    case 4: *static_cast<int32_t*>(ref.m_lpField) = nValue; break;
    default: break;
    }
}

// The kind is a template parameter so that every table entry has the same plain function
// signature.
template <int32_t Kind>
void GetRow(int32_t& nValue, int32_t nRow, const cEdCommand* lpCmd)
{
    nValue = 0;
    // The const_cast only serves LocateRow's signature; this path reads the field and never writes
    // it.
    if (lpCmd != nullptr) nValue = ReadField(LocateRow(Kind, nRow, const_cast<cEdCommand&>(*lpCmd)));
}

template <int32_t Kind>
void SetRow(int32_t nValue, int32_t nRow, cEdCommand* lpCmd)
{
    // A row without a place is ignored by WriteField, so setting it changes nothing.
    if (lpCmd != nullptr) WriteField(LocateRow(Kind, nRow, *lpCmd), nValue);
}

// Kinds 3, 4 and 7 have entries that do nothing: a binding to them ends at its range check.
void GetNothing(int32_t& nValue, int32_t, const cEdCommand*)
{
    nValue = 0;
}

// Accepts and discards everything, so bindings to kinds 3, 4 and 7 write nothing.
void SetNothing(int32_t, int32_t, cEdCommand*) {}

// The variable a binding reads; false when the scope or number names none.
bool ReadOperand(const ParamBinding& binding, cGameObject* lpObject, int32_t& nOperand)
{
    const int32_t n = binding.m_nVariable;
    const std::vector<int32_t>* lpVars = nullptr;
    // Common and stage variables are numbered from 1, so their index 0 is never read. Character
    // variables start at 0. For example, 10 common variables allow numbers 1 to 9.
    int32_t nLowest = 1;
    switch (binding.m_nScope) {
    case 0:
        lpVars = &g_SaveData.CommonVars;
        break;
    case 1: {
        const cPlayState* lpState = PlayState();
        // Outside a stage there is no play state, so a stage-scope binding reads nothing and the
        // binding is dropped.
        if (lpState == nullptr) return false;
        lpVars = &lpState->m_vStageVar;
        break;
    }
    case 2: {
        // dynamic_cast returns null both for a null object and for one that is not a character,
        // and either case drops the binding.
        const cCharaBase* lpChara = dynamic_cast<const cCharaBase*>(lpObject);
        if (lpChara == nullptr) return false;
        lpVars = &lpChara->m_vVar;
        nLowest = 0;
        break;
    }
    default:
        return false;
    }
    // n is known to be at least nLowest before the size_t cast, so a negative number fails the
    // first test and is never cast.
    if (n < nLowest || static_cast<size_t>(n) >= lpVars->size()) return false;
    nOperand = (*lpVars)[static_cast<size_t>(n)];
    return true;
}

// The value a binding leaves, computed wide: sums, products and quotients never wrap or trap,
// and the percentage is rounded half away from zero. Division and remainder by 0 keep the value.
int64_t Combine(int32_t nOperation, int32_t nValue, int32_t nOperand)
{
    // Widening first means INT32_MAX + 1 becomes 2147483648 rather than wrapping; the caller's
    // clamp then brings it into range.
    const int64_t v = nValue;
    const int64_t o = nOperand;
    switch (nOperation) {
    // Operation 0 assigns the operand, 1 to 5 are add, subtract, multiply, divide and remainder,
    // and 6 is a percentage. Any other code keeps the value.
    case 0: return o;
    case 1: return v + o;
    case 2: return v - o;
    case 3: return v * o;
    // Division truncates toward zero: -7 / 2 gives -3 and -7 % 2 gives -1.
    case 4: return o != 0 ? v / o : v;
    case 5: return o != 0 ? v % o : v;
    // Held at the int32 limits, which lie outside every row's range.
    case 6: return PercentOf(nValue, nOperand);
    default: return v;
    }
}

}   // namespace

// The table is indexed by command kind. A null entry marks a kind that cannot be bound, and the
// getter and setter tables have nulls at the same kinds.
const ParamGetter ParamGetterTable[40] = {
    nullptr,     nullptr,     GetRow<2>,   GetNothing,  GetNothing,  GetRow<5>,   GetRow<6>,   GetNothing,
    nullptr,     nullptr,     nullptr,     GetRow<11>,  GetRow<12>,  GetRow<13>,  GetRow<14>,  GetRow<15>,
    nullptr,     GetRow<17>,  nullptr,     GetRow<19>,  GetRow<20>,  GetRow<21>,  GetRow<22>,  nullptr,
    GetRow<24>,  nullptr,     GetRow<26>,  nullptr,     nullptr,     GetRow<29>,  nullptr,     nullptr,
    GetRow<32>,  GetRow<33>,  GetRow<34>,  nullptr,     nullptr,     nullptr,     nullptr,     nullptr,
};

const ParamSetter ParamSetterTable[40] = {
    nullptr,     nullptr,     SetRow<2>,   SetNothing,  SetNothing,  SetRow<5>,   SetRow<6>,   SetNothing,
    nullptr,     nullptr,     nullptr,     SetRow<11>,  SetRow<12>,  SetRow<13>,  SetRow<14>,  SetRow<15>,
    nullptr,     SetRow<17>,  nullptr,     SetRow<19>,  SetRow<20>,  SetRow<21>,  SetRow<22>,  nullptr,
    SetRow<24>,  nullptr,     SetRow<26>,  nullptr,     nullptr,     SetRow<29>,  nullptr,     nullptr,
    SetRow<32>,  SetRow<33>,  SetRow<34>,  nullptr,     nullptr,     nullptr,     nullptr,     nullptr,
};

// Reads the row's current value and the bound variable, finds the row's range, combines the two,
// clamps the result and writes it back.
void ApplyParamBinding(cEdCommand* lpCmd, const ParamBinding& binding, cGameObject* lpObject)
{
    if (lpCmd == nullptr) return;
    const int32_t nKind = lpCmd->FlowKind();
    // A binding acts only on commands of its own kind. The 0 to 39 check keeps the index inside
    // both 40-entry tables.
    if (binding.m_nKind != nKind || nKind < 0 || nKind >= 40) return;
    const ParamSetter lpSetter = ParamSetterTable[nKind];
    const ParamGetter lpGetter = ParamGetterTable[nKind];
    if (lpSetter == nullptr || lpGetter == nullptr) return;

    const int32_t nRow = binding.m_nParam;
    int32_t nValue = 0;
    // The getter only reads, so calling it before the operand check has no effect when the binding
    // is dropped.
    lpGetter(nValue, nRow, lpCmd);
    int32_t nOperand = 0;
    if (!ReadOperand(binding, lpObject, nOperand)) return;

    std::vector<CommandParamDesc>& vRows = CheckedAt(CommandParamTable, nKind);
    // A kind without rows has no range to clamp into: after the report nothing is written.
    if (vRows.empty()) {
        CheckedAt(vRows, nRow);
        return;
    }
    // This row's range from the parameter table is the default clamp.
    const CommandParamDesc& desc = CheckedAt(vRows, nRow);
    int64_t nMin = desc.m_nMin;
    int64_t nMax = desc.m_nMax;
    // Rows whose meaning depends on the shot's formation or move kind take their limits from those
    // option tables. For example, kind 14 row 3 maps to formation value 1 of shot.m_nFormation.
    if (lpCmd->m_lpShot) {
        const cEdShot& shot = *lpCmd->m_lpShot;
        int32_t nFormationValue = -1;
        // Each case matches the field that LocateRow picks: kind 11 or 14 rows 2 to 4, kind 13
        // rows 0 to 2, and kind 15 rows 1 to 3 are the formation values 0 to 2.
        if ((nKind == 11 || nKind == 14) && nRow >= 2 && nRow <= 4) nFormationValue = nRow - 2;
        else if (nKind == 13 && nRow >= 0 && nRow <= 2) nFormationValue = nRow;
        else if (nKind == 15 && nRow >= 1 && nRow <= 3) nFormationValue = nRow - 1;
        if (nFormationValue >= 0) {
            const EffectParamDesc& option = ShotFormationParam(shot.m_nFormation, nFormationValue);
            nMin = option.m_nMin;
            nMax = option.m_nMax;
        } else if (nKind == 11 && nRow >= 15 && nRow <= 17) {
            const EffectParamDesc& option = ShotMoveParam(shot.m_nMoveKind, nRow - 15);
            nMin = option.m_nMin;
            nMax = option.m_nMax;
        }
    }

    int64_t nResult = Combine(binding.m_nOperation, nValue, nOperand);
    // The lower limit is applied first, so if nMin were above nMax the result would end at nMax.
    if (nResult < nMin) nResult = nMin;
    if (nResult > nMax) nResult = nMax;
    // The value is clamped before it is narrowed, so the setter's truncation only loses bits the
    // field's width cannot hold.
    lpSetter(static_cast<int32_t>(nResult), nRow, lpCmd);
}

void ApplyFlowParamBindings(cEdCommand* lpCmd, cGameObject* lpObject, cFlowInstance* lpFlow)
{
    if (lpFlow == nullptr) return;
    // Bindings apply in list order, and each one reads the field afresh. A "set to 5" followed by
    // "add 3" leaves 8, if the range allows it.
    for (const ParamBinding& binding : lpFlow->m_lBindings) ApplyParamBinding(lpCmd, binding, lpObject);
}

void ApplyHeroParamBindings(cEdCommand* lpCmd, cHero* lpHero)
{
    if (lpHero == nullptr) return;
    // The hero is passed as the object whose variables a character-scope binding reads.
    for (const ParamBinding& binding : lpHero->m_lBindings) ApplyParamBinding(lpCmd, binding, lpHero);
}
