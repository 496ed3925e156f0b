// Status conditions and "ステータスの操作": one numbering of a character's statuses and of the
// game's system values, the eight comparisons, the percent rule and the seven operations.
//
// Arithmetic is done in 64 bits and clamped before a value is stored back in its own width, so a
// product that overflows 32 bits saturates at the status's range instead of wrapping to a small
// or negative number, and INT_MIN / -1 cannot trap.
#include "rules/StatusOps.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/CheckedAccess.h"
#include "core/Random.h"
#include "data/EdCommand.h"
#include "data/EdCondition.h"
#include "data/EdStage.h"
#include "objects/CharaBase.h"
#include "objects/Motion.h"
#include "objects/PlayNumbers.h"
#include "objects/SightMask.h"
#include "records/SaveData.h"
#include "stage/PlayState.h"

namespace {


// Inputs are 8-, 16- or 32-bit values widened to 64 bits, so negating them cannot overflow.
int64_t Abs64(int64_t n) { return n < 0 ? -n : n; }

// Cases 6 and 7 test divisibility of |a| by b. For a = -9 and b = 3, case 6 is true. A zero b
// makes 6 true and 7 false, so no division by zero happens. Any other operation number is false.
int32_t CompareWide(int64_t a, int64_t b, int32_t nOp)
{
    switch (nOp) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a >= b;
    case 3: return a <= b;
    case 4: return a > b;
    case 5: return a < b;
    case 6: return b == 0 || Abs64(a) % b == 0;
    case 7: return b != 0 && Abs64(a) % b != 0;
    default: return 0;
    }
}

// The operation on wide values; the caller clamps to the status's range.
int64_t Operate(int64_t nValue, int64_t nOperand, int32_t nOp)
{
    // Divide and remainder by zero leave the value unchanged, so 7 / 0 gives 7. Division truncates
    // toward zero, so -7 / 2 gives -3. Percent takes operand percent of the value: a value of 200
    // with an operand of 30 gives 60.
    switch (nOp) {
    case 0: return nOperand;
    case 1: return nValue + nOperand;
    case 2: return nValue - nOperand;
    case 3: return nValue * nOperand;   // both within 32 bits: exact in 64
    case 4: return nOperand == 0 ? nValue : nValue / nOperand;
    case 5: return nOperand == 0 ? nValue : nValue % nOperand;
    case 6: return PercentOf(ClampToInt32(nOperand), ClampToInt32(nValue));
    default: return nValue;
    }
}

// Scope 1 exists only while a play state does. A null result makes readers fail and writers do
// nothing.
std::vector<int32_t>* VariablesOfScope(int32_t nScope)
{
    if (nScope == 0) return &g_SaveData.CommonVars;
    cPlayState* lpState = PlayState();
    if (nScope == 1 && lpState != nullptr) return &lpState->m_vStageVar;
    return nullptr;
}

// A common or stage variable; false for any other scope.
bool ReadVariable(int32_t nScope, int32_t nIndex, int64_t& nOut)
{
    std::vector<int32_t>* lpVars = VariablesOfScope(nScope);
    if (lpVars == nullptr) return false;
    nOut = CheckedAt(*lpVars, nIndex);
    return true;
}

// System value n as the right side of a condition or an operand reads it: time left reads 0
// without a time limit, lives read 0 while infinite; a number outside the table reads 0.
int64_t ReadSystemOperand(int32_t n)
{
    cSystemValue value;
    if (!FindSystemValue(n, value) || value.lpValue == nullptr || value.bInfinite) return 0;
    const cPlayState* lpState = PlayState();
    if (n == kSystemTimeLeft && lpState != nullptr && lpState->m_bNoTimeLimit != 0) return 0;
    return *value.lpValue;
}

// kFalse makes the caller abandon the whole condition or operation instead of using a value.
enum class eRead { kValue, kFalse };

// Status n of an object as the right side of a condition or an operand reads it.
eRead ReadObjectOperand(cCharaBase& o, int32_t n, int32_t nVarIndex, int64_t& nOut)
{
    const cEdChara& d = o.m_Def;
    switch (n) {
    // Status 0 is one of the object's own variables, chosen by nVarIndex.
    case 0: nOut = CheckedAt(o.m_vVar, nVarIndex); break;
    case 1: nOut = o.m_nHP; break;
    case 2: nOut = o.m_nSP; break;
    case 3: nOut = d.m_nMaxHP; break;
    case 4: nOut = d.m_nMaxSP; break;
    case 5: nOut = d.m_nCid; break;
    case 6: nOut = d.m_nZ; break;
    case 7: nOut = d.m_nBadge; break;
    case 8:
        // A computer-side object has no sight.
        if (o.m_nSide != 0) return eRead::kFalse;
        nOut = d.m_nSight;
        break;
    case 9: nOut = d.m_nPower; break;
    case 10: nOut = d.m_nImp; break;
    case 11: nOut = d.m_nDef; break;
    case 12: nOut = d.m_nImpDef; break;
    case 13:
        nOut = d.m_nStop;
        // Reading the stop status also recomputes the object's m_dStop from it, so this read
        // changes the object.
        o.m_dStop = PercentToSpeed(d.m_nStop);
        break;
    case 14: nOut = d.m_nScore; break;
    // An unknown status number reads 0 and still counts as a value, not as a false condition.
    default: nOut = 0; break;
    }
    return eRead::kValue;
}

// The object an owner number names: 0 the object itself, 1 its target (may be none).
cCharaBase* OwnerObject(cCharaBase* lpObject, int32_t nOwner)
{
    if (lpObject == nullptr) return nullptr;
    // Owner 1 gives the target, which may be null. Every other owner number gives the object
    // itself, so callers must reject other owners themselves where that matters.
    return nOwner == 1 ? lpObject->m_lpTarget : lpObject;
}

}  // namespace

void NoteDeathOfOther(cCharaBase& changed, cCharaBase* lpRunning)
{
    cPlayState* lpState = PlayState();
    // A death of the running object itself is not flagged here, and nothing is flagged without a
    // play state.
    if (&changed != lpRunning && changed.m_nHP <= 0 && lpState != nullptr) lpState->m_bDeathPending = 1;
}

bool FindSystemValue(int32_t n, cSystemValue& value)
{
    cPlayState* lpState = PlayState();
    switch (n) {
    // Without a play state the time left has no location. Readers then get 0 and writers skip it.
    case kSystemTimeLeft: value = {lpState != nullptr ? &lpState->m_nTimeLeft : nullptr, 0, 999, false}; break;
    case kSystemScrollSpeedX: value = {&g_Stage.m_nAutoScrollSpeedX, -480, 480, false}; break;
    case kSystemScrollSpeedY: value = {&g_Stage.m_nAutoScrollSpeedY, -480, 480, false}; break;
    case kSystemScore: value = {&g_SaveData.nScore, 0, 999999, false}; break;
    case kSystemLives:
        // At the infinite marker the range is that marker alone and bInfinite is set, so readers
        // see 0 and no operation can make the lives finite.
        if (g_SaveData.nLives == kInfiniteLives)
            value = {&g_SaveData.nLives, kInfiniteLives, kInfiniteLives, true};
        else
            value = {&g_SaveData.nLives, 0, 99, false};
        break;
    default: return false;
    }
    return true;
}

void AfterSystemValueWrite(int32_t n)
{
    cPlayState* lpState = PlayState();
    if (lpState == nullptr) return;
    // The scroll takes both the stage's auto-scroll flag for its axis and the new speed, so the
    // write takes effect on the next scroll step.
    if (n == kSystemScrollSpeedX) lpState->m_ScrollX.SetSpeed(g_Stage.m_bAutoScrollX, g_Stage.m_nAutoScrollSpeedX);
    if (n == kSystemScrollSpeedY) lpState->m_ScrollY.SetSpeed(g_Stage.m_bAutoScrollY, g_Stage.m_nAutoScrollSpeedY);
}

void RebuildSightOf(cCharaBase& o)
{
    // This must follow every write to m_nSight, because the radius and the mask surfaces are both
    // derived from it.
    o.m_nSightRadius = HalfBlocksToPixels(o.m_Def.m_nSight);
    BuildSightMaskSurfaces();
}

int32_t CompareByOp(int32_t a, int32_t b, int32_t nOp)
{
    return CompareWide(a, b, nOp);
}

int32_t CompareByOp8(int8_t a, int8_t b, int32_t nOp)
{
    // The caller has already narrowed b to 8 bits: a right value of 300 compares as 44.
    return CompareWide(a, b, nOp);
}

int32_t CompareByOp16(int16_t a, int16_t b, int32_t nOp)
{
    return CompareWide(a, b, nOp);
}

int32_t PercentOf(int32_t a, int32_t b)
{
    // The product in 64 bits: a large status times a percentage never wraps.
    const double d = static_cast<double>(static_cast<int64_t>(a) * b) * 0.01;
    // Rounds half away from zero. For a = 250 and b = 3, 7.5 becomes 8; for a = -250 and b = 3,
    // -7.5 becomes -8.
    return TruncToInt32(d < 0.0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5));
}

void ClampInPlace(int32_t& nValue, int32_t nMin, int32_t nMax)
{
    if (nValue < nMin)
        nValue = nMin;
    else if (nValue > nMax)
        nValue = nMax;
}

void OperateValue32(int32_t& nValue, int32_t nOperand, int32_t nOp, int32_t nMin, int32_t nMax)
{
    // For 500000 multiplied by 3, the 64-bit product 1500000 is held at nMax = 999999 instead of
    // wrapping.
    nValue = static_cast<int32_t>(ClampWide(Operate(nValue, nOperand, nOp), nMin, nMax));
}

void OperateValue16(int16_t& nValue, int32_t nOperand, int32_t nOp, int32_t nMin, int32_t nMax)
{
    // The second clamp keeps a range that is wider than 16 bits from wrapping in the cast.
    const int64_t n = ClampWide(ClampWide(Operate(nValue, nOperand, nOp), nMin, nMax), INT16_MIN, INT16_MAX);
    nValue = static_cast<int16_t>(n);
}

void OperateValue8(int8_t& nValue, int32_t nOperand, int32_t nOp, int32_t nMin, int32_t nMax)
{
    // This clamps to the caller's range first, then to the 8-bit limits.
    const int64_t n = ClampWide(ClampWide(Operate(nValue, nOperand, nOp), nMin, nMax), INT8_MIN, INT8_MAX);
    nValue = static_cast<int8_t>(n);
}

// Computes the right value first from one of four kinds: a constant, a random number, a status or
// system value, or a variable. It then compares that value with the left side, which is a variable
// or a status of the object, its target or the system. A null object is false. With the percent
// flag only HP and SP scale the right value; every other left side compares with 0.
int32_t CheckStatusCondition(cEdCondition& c, cCharaBase* lpObject)
{
    if (lpObject == nullptr) return 0;

    // The right side. Owners outside self, target and system are damaged records: false.
    int64_t r = 0;
    switch (c.m_nRightKind) {
    case 0: r = c.m_nValue; break;
    case 1: r = RandomBetween(c.m_nRandMin, c.m_nRandMax); break;
    case 2:
        if (c.m_nRightOwner == 2) {
            r = ReadSystemOperand(c.m_nRightStatus);
        } else if (c.m_nRightOwner == 0 || c.m_nRightOwner == 1) {
            cCharaBase* lpOwner = OwnerObject(lpObject, c.m_nRightOwner);
            if (lpOwner == nullptr) return 0;
            if (ReadObjectOperand(*lpOwner, c.m_nRightStatus, c.m_nRightVarIndex, r) == eRead::kFalse) return 0;
        } else {
            return 0;
        }
        break;
    case 3:
        // A variable of an unknown scope reads 0 here. On the left side the same failure makes the
        // condition false.
        if (!ReadVariable(c.m_nRightScope, c.m_nRightVarIndex, r)) r = 0;
        break;
    default: r = 0; break;
    }
    // The right value is left in the record's constant, where the comparisons read it.
    c.m_nValue = static_cast<int32_t>(r);
    const int32_t nRight = c.m_nValue;
    const int32_t nCmp = c.m_nCompare;

    if (c.m_nLeftKind == 1) {
        int64_t l = 0;
        if (!ReadVariable(c.m_nLeftScope, c.m_nVarIndex, l)) return 0;
        // With the percent flag a variable compares against 0, not against the right value.
        return CompareByOp(static_cast<int32_t>(l), c.m_bPercent != 0 ? 0 : nRight, nCmp);
    }
    if (c.m_nLeftKind != 0) return 0;

    if (c.m_nLeftOwner == 2) {
        // Unlike the right side, the time left is compared even without a time limit; infinite
        // lives make the condition false.
        cSystemValue value;
        if (!FindSystemValue(c.m_nLeftStatus, value) || value.bInfinite) return 0;
        const int32_t l = value.lpValue != nullptr ? *value.lpValue : 0;
        // A percentage only means something of a maximum: 0 clamped to the value's range is 0.
        return CompareByOp(l, c.m_bPercent != 0 ? 0 : nRight, nCmp);
    }
    // Owners other than self, target and system make the condition false.
    if (c.m_nLeftOwner != 0 && c.m_nLeftOwner != 1) return 0;
    cCharaBase* lpOwner = OwnerObject(lpObject, c.m_nLeftOwner);
    if (lpOwner == nullptr) return 0;
    cCharaBase& o = *lpOwner;
    const cEdChara& d = o.m_Def;
    const bool bPercent = c.m_bPercent != 0;

    switch (c.m_nLeftStatus) {
    case 0: return CompareByOp(CheckedAt(o.m_vVar, c.m_nVarIndex), bPercent ? 0 : nRight, nCmp);
    case 1:
    case 2: {
        int32_t nR = nRight;
        // The right value is a percentage of the maximum. With a max HP of 240 and a right value
        // of 50, HP is compared with 120.
        if (bPercent) {
            nR = PercentOf(c.m_nLeftStatus == 1 ? d.m_nMaxHP : d.m_nMaxSP, nRight);
            ClampInPlace(nR, 0, 999999);
        }
        return CompareByOp(c.m_nLeftStatus == 1 ? o.m_nHP : o.m_nSP, nR, nCmp);
    }
    case 3: return CompareByOp(d.m_nMaxHP, bPercent ? 0 : nRight, nCmp);
    case 4: return CompareByOp(d.m_nMaxSP, bPercent ? 0 : nRight, nCmp);
    case 9: return CompareByOp(d.m_nPower, bPercent ? 0 : nRight, nCmp);
    case 11: return CompareByOp(d.m_nDef, bPercent ? 0 : nRight, nCmp);
    case 14: return CompareByOp(d.m_nScore, bPercent ? 0 : nRight, nCmp);
    case 5:
    case 6:
    case 8:
    case 10:
    case 12: {
        int8_t l = 0;
        switch (c.m_nLeftStatus) {
        case 5: l = d.m_nCid; break;
        case 6: l = d.m_nZ; break;
        case 8:
            // A computer-side object has no sight, so the condition is false.
            if (o.m_nSide != 0) return 0;
            l = d.m_nSight;
            break;
        case 10: l = d.m_nImp; break;
        default: l = d.m_nImpDef; break;
        }
        // The right value is cut to the status's width before comparing, just as the left value is
        // stored.
        return CompareByOp8(l, static_cast<int8_t>(bPercent ? 0 : nRight), nCmp);
    }
    case 7:
    case 13: {
        const int16_t l = c.m_nLeftStatus == 7 ? d.m_nBadge : d.m_nStop;
        return CompareByOp16(l, static_cast<int16_t>(bPercent ? 0 : nRight), nCmp);
    }
    // A left status number outside 0..14 makes the condition true.
    default: return 1;
    }
}

// Reads the operand from one of four kinds, applies operation p(5) to the target and returns 0 on
// every path. The target is either a common or stage variable (p(0) = 1) or a status (p(0) = 0) of
// the object, its target or the system (p(3)). Each stored value is clamped to its own range.
int32_t StatusOperation(cCharaBase* lpObject, cEdCommand* lpCmd)
{
    if (lpObject == nullptr || lpCmd == nullptr) return 0;
    const cEdCommand& cmd = *lpCmd;
    auto p = [&cmd](int32_t i) { return cmd.Param(i); };

    // The operand.
    int64_t v = 0;
    switch (p(6)) {
    case 0: v = p(7); break;
    case 1: {
        const int32_t a = p(8), b = p(9);
        // The random bounds are ordered, so either order in the record works.
        v = RandomBetween(a < b ? a : b, a < b ? b : a);
        break;
    }
    case 2: {
        const int32_t nOwner = p(12);
        if (nOwner == 2) {
            v = ReadSystemOperand(p(13));
        } else {
            // An operand owner other than 1 or 2 reads from the running object itself.
            cCharaBase* lpOwner = OwnerObject(lpObject, nOwner == 1 ? 1 : 0);
            if (lpOwner == nullptr) return 0;
            if (ReadObjectOperand(*lpOwner, p(13), p(11), v) == eRead::kFalse) return 0;
        }
        break;
    }
    case 3:
        if (!ReadVariable(p(10), p(11), v)) v = 0;
        break;
    default: v = 0; break;
    }
    int32_t nOperand = static_cast<int32_t>(v);
    const int32_t nOp = p(5);
    const bool bPercent = p(14) != 0;

    if (p(0) == 1) {
        std::vector<int32_t>* lpVars = VariablesOfScope(p(1));
        if (lpVars == nullptr) return 0;
        int32_t& t = CheckedAt(*lpVars, p(2));
        // For a variable of 80 with 25 percent and the add operation, the operand becomes 20 and
        // the variable becomes 100.
        if (bPercent) nOperand = PercentOf(nOperand, t);
        OperateValue32(t, nOperand, nOp, -999999, 999999);
        return 0;
    }
    if (p(0) != 0) return 0;

    if (p(3) == 2) {
        // Infinite lives stay infinite.
        cSystemValue value;
        // Only a system value that was found, has a location and is finite is written. The write
        // keeps to that value's own range, and a scroll speed then takes effect at once.
        if (FindSystemValue(p(4), value) && value.lpValue != nullptr && !value.bInfinite) {
            if (bPercent) nOperand = PercentOf(nOperand, *value.lpValue);
            OperateValue32(*value.lpValue, nOperand, nOp, value.nMin, value.nMax);
            AfterSystemValueWrite(p(4));
        }
        return 0;
    }

    // A status of the running object or its target; any other owner acts on the object itself.
    cCharaBase* lpChanged = OwnerObject(lpObject, p(3) == 1 ? 1 : 0);
    if (lpChanged == nullptr) return 0;
    cCharaBase& o = *lpChanged;
    cEdChara& d = o.m_Def;
    // With p(17) set, an invincible object is left unchanged.
    if (p(17) != 0 && d.m_nInvincible != 0) return 0;

    // Replaces the operand with its percentage of the current value of the status being changed,
    // before the operation is applied.
    auto percent = [&](int32_t nCurrent) {
        if (bPercent) nOperand = PercentOf(nOperand, nCurrent);
    };
    switch (p(4)) {
    case 0: {
        int32_t& n = CheckedAt(o.m_vVar, p(2));
        percent(n);
        OperateValue32(n, nOperand, nOp, -999999, 999999);
        break;
    }
    case 1:
    case 2: {
        const bool bHP = p(4) == 1;
        const int32_t nMax = bHP ? d.m_nMaxHP : d.m_nMaxSP;
        const int32_t nOld = bHP ? o.m_nHP : o.m_nSP;
        // HP and SP ignore the general percent flag p(14). Their basis is p(15): 0 none, 1 the
        // maximum, 2 the current value. Any other basis changes nothing.
        switch (p(15)) {
        case 0: break;
        case 1: nOperand = PercentOf(nOperand, nMax); break;
        case 2: nOperand = PercentOf(nOperand, nOld); break;
        default: return 0;
        }
        int32_t nNew = nOld;
        // The new value is computed on a copy and passed on as a difference. With HP 30 and
        // subtract 50, nNew is 0 and the delta is -30.
        OperateValue32(nNew, nOperand, nOp, 0, 999999);
        const int32_t nDelta = ClampToInt32(static_cast<int64_t>(nNew) - nOld);
        if (bHP) {
            o.AddHP(nDelta, 1, p(16));
            // This must follow AddHP, since it reads the HP that AddHP left.
            NoteDeathOfOther(o, lpObject);
        } else {
            o.AddSP(nDelta, p(16));
        }
        break;
    }
    case 3:
        percent(d.m_nMaxHP);
        OperateValue32(d.m_nMaxHP, nOperand, nOp, 0, 999999);
        // A lowered maximum pulls the current HP down with it. A maximum of 0 leaves HP at 0,
        // which may count as a death.
        if (o.m_nHP > d.m_nMaxHP) o.m_nHP = d.m_nMaxHP;
        NoteDeathOfOther(o, lpObject);
        break;
    case 4:
        percent(d.m_nMaxSP);
        OperateValue32(d.m_nMaxSP, nOperand, nOp, 0, 999999);
        if (o.m_nSP > d.m_nMaxSP) o.m_nSP = d.m_nMaxSP;
        break;
    case 5:
        percent(d.m_nCid);
        OperateValue8(d.m_nCid, nOperand, nOp, 0, 99);
        break;
    case 6:
        percent(d.m_nZ);
        OperateValue8(d.m_nZ, nOperand, nOp, 0, 7);
        break;
    case 7:
        percent(d.m_nBadge);
        OperateValue16(d.m_nBadge, nOperand, nOp, 0, 119);
        break;
    case 8:
        // Only a player-side object (m_nSide 0) has sight to change.
        if (o.m_nSide != 0) break;
        percent(d.m_nSight);
        OperateValue8(d.m_nSight, nOperand, nOp, 0, 40);
        RebuildSightOf(o);
        break;
    case 9:
        percent(d.m_nPower);
        OperateValue32(d.m_nPower, nOperand, nOp, -999999, 999999);
        break;
    case 10:
        percent(d.m_nImp);
        OperateValue8(d.m_nImp, nOperand, nOp, -20, 20);
        break;
    case 11:
        percent(d.m_nDef);
        OperateValue32(d.m_nDef, nOperand, nOp, 0, 999999);
        break;
    case 12:
        percent(d.m_nImpDef);
        OperateValue8(d.m_nImpDef, nOperand, nOp, 0, 20);
        break;
    case 13:
        percent(d.m_nStop);
        OperateValue16(d.m_nStop, nOperand, nOp, 0, 200);
        // The stop speed is refreshed from the new stop status.
        o.m_dStop = PercentToSpeed(d.m_nStop);
        break;
    case 14:
        percent(d.m_nScore);
        OperateValue32(d.m_nScore, nOperand, nOp, -999999, 999999);
        break;
    default: break;
    }
    return 0;
}
