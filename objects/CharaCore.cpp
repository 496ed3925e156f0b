// The character core: boxes and rescale, moves to a centre, HP and SP with their gauges,
// invincibility, damage and defeat, the conditions judged on a character and the animation
// requests that flows play over its own animation.
#include <climits>
#include <cmath>

#include "core/CheckedAccess.h"
#include "data/EdCondition.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "flows/EffectObject.h"
#include "flows/FlowInstance.h"
#include "flows/FlowRuntime.h"
#include "objects/CharaBase.h"
#include "objects/Item.h"
#include "objects/PlayNumbers.h"
#include "objects/Shot.h"
#include "records/SaveData.h"
#include "rules/StatusOps.h"
#include "stage/BlockCharaRules.h"
#include "stage/PlayState.h"
#include "stage/Player.h"

namespace {

// The project has no stored switch for the strict vertical test of distance conditions: the
// subject's hit box reaching the bottom of its cell counts as reaching it.
constexpr int32_t kExactVerticalRange = 0;

// Starts a 120-frame gauge display. The bar length is value × 50 / maximum, worked out in 64 bits
// so a large value cannot overflow. The change is the delta in the same bar pixels. For example,
// value 30, maximum 100 and delta −10 give a bar of 15, a change of −5 and a step of about −0.083.
// A delta of 0 leaves the gauge as it was.
void SetGauge(GaugeDisplay& gauge, int32_t nValue, int32_t nMaximum, int32_t nDelta)
{
    // A maximum of 0 has no bar to show a change on.
    if (nDelta == 0 || nMaximum == 0) return;
    gauge.m_nFramesLeft = 120;
    gauge.m_nBarLength = ClampToInt32(static_cast<int64_t>(nValue) * 50 / nMaximum);
    gauge.m_dChange = static_cast<double>(nDelta) * 50 / nMaximum;
    // The step is the change divided by 60, one sixtieth per frame, while the display itself runs
    // for 120 frames.
    gauge.m_dStep = gauge.m_dChange * 0.016666666666666666;
}

void ClearMoveWords(cCommandInstance* lpInst)
{
    // A null instance is ignored; otherwise every move word is zeroed, which the ResetMove
    // variants do after moving the character.
    if (lpInst == nullptr) return;
    for (int32_t& nWord : lpInst->m_nMoveWord) nWord = 0;
}

// The centre of a graphic edge pair and its move: the object moves by the difference.
void MoveEdgeCentreTo(double& dPos, int32_t nStart, int32_t nSize, int32_t nTarget)
{
    // The centre uses integer halving: start 100, size 33 and target 150 give centre 116, so dPos
    // grows by 34. A target left of the centre moves dPos back by the gap.
    const int32_t nCentre = nStart + nSize / 2;
    if (nCentre < nTarget)
        dPos += static_cast<double>(nTarget) - nCentre;
    else
        dPos -= static_cast<double>(nCentre) - nTarget;
}

// Writes the box edges in the order left, top, right, bottom, the four-entry form that
// AddHitEffect hands to cEffectObject.
void BoxRect(const CharaBox& box, double* lpRect)
{
    lpRect[0] = box.m_dLeft;
    lpRect[1] = box.m_dTop;
    lpRect[2] = box.m_dRight;
    lpRect[3] = box.m_dBottom;
}

void AddHitEffect(int16_t nEffect, const double* lpRectA, const double* lpRectB, int32_t nScale)
{
    // Effect 0 means no effect. Without a play state there is no effect list, so nothing is added.
    if (nEffect == 0) return;
    cPlayState* lpState = PlayState();
    if (lpState == nullptr) return;
    cEffectObject& effect = lpState->m_EffectList.AppendNew();
    effect = cEffectObject(nEffect, lpRectA, lpRectB, nScale);
}

}  // namespace

// ------------------------------------------------------------------ boxes and moves

void CharaBox::Set(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Writes the current values and the scale-1 template alike, so a later Scale starts from these
    // numbers.
    m_nOffsetX = m_nBaseOffsetX = x;
    m_nOffsetY = m_nBaseOffsetY = y;
    m_nWidth = m_nBaseWidth = w;
    m_nHeight = m_nBaseHeight = h;
}

void CharaBox::SetCentred(int32_t w, int32_t h, int32_t nHitOffsetX, int32_t nHitOffsetY)
{
    // Offsets are measured from the hit box, not the cell. For example, w 20 and h 10 with hit
    // offsets 6 and 11 give offsets 0 and 0, which centres the box on the cell point (16, 16).
    Set(16 - (w >> 1) - nHitOffsetX, 16 - (h >> 1) - nHitOffsetY, w, h);
}

void CharaBox::Scale(int32_t s)
{
    // Always scales from the base template, so repeated calls do not compound the scale.
    m_nOffsetX = ScaledSize(m_nBaseOffsetX, s);
    m_nOffsetY = ScaledSize(m_nBaseOffsetY, s);
    m_nWidth = ScaledSize(m_nBaseWidth, s);
    m_nHeight = ScaledSize(m_nBaseHeight, s);
}

void CharaBox::PlaceX(double x)
{
    // Edges are inclusive: x 100, offset 0 and width 20 give left 100 and right 119.
    m_dLeft = x + m_nOffsetX;
    m_dRight = m_dLeft + m_nWidth - 1;
}

void CharaBox::PlaceY(double y)
{
    m_dTop = y + m_nOffsetY;
    m_dBottom = m_dTop + m_nHeight - 1;
}

CellHitBox HitBoxInCell(int32_t w, int32_t h, int32_t bBottom)
{
    // For example, w 20 and h 24 give x 6; y is 8 on the bottom line, or 4 when centred.
    return {(32 - w) >> 1, bBottom != 0 ? 32 - h : (32 - h) >> 1, w, h};
}

// Halves by division where SetCentred shifts: the two differ for an odd negative size from a
// damaged file, so the character box keeps its own rule.
void cCharaBase::SetCharaBox(int32_t bBottomAlign, int32_t w, int32_t h)
{
    // The offsets are relative to the object's hit offset. For example, a hit offset of (6, 8)
    // with w 20 and h 24 bottom-aligned gives offsets 0 and 0.
    m_CharaBox.Set(16 - m_nOffsetX - w / 2, bBottomAlign != 0 ? 32 - m_nOffsetY - h : 16 - m_nOffsetY - h / 2, w, h);
}

HitRangeSizes HeroHitRangeSizes()
{
    return {g_Stage.m_bHeroHitBottom,    g_Stage.m_nHeroHitWidth0,    g_Stage.m_nHeroHitHeight0,
            g_Stage.m_bHeroHitBottomAlt, g_Stage.m_nHeroHitWidth0Alt, g_Stage.m_nHeroHitHeight0Alt,
            g_Stage.m_nHeroHitWidth1,    g_Stage.m_nHeroHitHeight1,   g_Stage.m_nHeroHitWidth2,
            g_Stage.m_nHeroHitHeight2};
}

HitRangeSizes CharaHitRangeSizes()
{
    return {g_Stage.m_bCharaHitBottom,    g_Stage.m_nCharaHitWidth0,    g_Stage.m_nCharaHitHeight0,
            g_Stage.m_bCharaHitBottomAlt, g_Stage.m_nCharaHitWidth0Alt, g_Stage.m_nCharaHitHeight0Alt,
            g_Stage.m_nCharaHitWidth1,    g_Stage.m_nCharaHitHeight1,   g_Stage.m_nCharaHitWidth2,
            g_Stage.m_nCharaHitHeight2};
}

void cCharaBase::SetHitRangeBoxes(int32_t nHitRange, const HitRangeSizes& sizes)
{
    // Any range outside 0..3 leaves the contact box as it was, but the shot box below is still
    // set.
    switch (nHitRange) {
    case 0:
        // For range 0 a flying character uses the stage's alternative sizes and bottom flag.
        if (m_bFlying != 0)
            SetCharaBox(sizes.bBottom0Alt, sizes.nWidth0Alt, sizes.nHeight0Alt);
        else
            SetCharaBox(sizes.bBottom0, sizes.nWidth0, sizes.nHeight0);
        break;
    case 1: SetCharaBox(0, sizes.nWidth1, sizes.nHeight1); break;
    case 2: SetCharaBox(0, sizes.nWidth2, sizes.nHeight2); break;
    // Range 3 takes the object's whole width and height.
    case 3: SetCharaBox(0, m_nWidth, m_nHeight); break;
    default: break;
    }
    // The shot box is always the range-1 size centred on the cell, whatever the contact range.
    m_ShotBox.SetCentred(sizes.nWidth1, sizes.nHeight1, m_nOffsetX, m_nOffsetY);
}

int32_t cCharaBase::KeepBottomOnRescale(int32_t nNew, int32_t nOld)
{
    // The shift is the scale difference times a base height. With the RescaleKeepsBox setting on,
    // that height is the base hit height; for example, 1 → 2 with hit height 24 moves m_dY up by
    // 24. With it off, the height is the base height less the base Y offset. The result is
    // whatever OnMovedY returns.
    if (nNew == nOld) return 0;
    const double d = static_cast<double>(nNew) - nOld;
    if (g_System.RescaleKeepsBox() != 0)
        m_dY -= d * m_nBaseHitHeight;
    else
        m_dY -= d * (static_cast<double>(m_nBaseHeight) - m_nBaseOffsetY);
    return OnMovedY();
}

void cCharaBase::MoveCenterTo(int32_t x, int32_t y)
{
    MoveCenterXTo(x);
    MoveCenterYTo(y);
}

void cCharaBase::MoveCenterToResetMove(int32_t x, int32_t y, cCommandInstance* lpInst)
{
    MoveCenterTo(x, y);
    ClearMoveWords(lpInst);
}

void cCharaBase::MoveCenterXTo(int32_t x)
{
    // Reads the current left edge and width, so it relies on them having been refreshed from m_dX.
    MoveEdgeCentreTo(m_dX, m_nLeft, m_nWidth, x);
    OnMovedX();
}

void cCharaBase::MoveCenterXToResetMove(int32_t x, cCommandInstance* lpInst)
{
    MoveCenterXTo(x);
    ClearMoveWords(lpInst);
}

void cCharaBase::MoveCenterYTo(int32_t y)
{
    MoveEdgeCentreTo(m_dY, m_nTop, m_nHeight, y);
    OnMovedY();
}

void cCharaBase::MoveCenterYToResetMove(int32_t y, cCommandInstance* lpInst)
{
    MoveCenterYTo(y);
    ClearMoveWords(lpInst);
}

// The core itself neither carries, nor checks blocks, nor moves, nor runs flows: the hero and
// the computer characters do.
cItem* cCharaBase::GetCarriedItem()
{
    return nullptr;
}

int32_t cCharaBase::OnMovedX()
{
    return 0;
}

int32_t cCharaBase::OnMovedY()
{
    return 0;
}

int32_t cCharaBase::MoveHorizontal()
{
    return 0;
}

int32_t cCharaBase::MoveVertical()
{
    return 0;
}

int32_t cCharaBase::RunObjectFlows(int32_t bDying)
{
    (void)bDying;
    return 0;
}

void cCharaBase::UpdateJump(cCommandInstance* lpInst)
{
    (void)lpInst;
}

// ------------------------------------------------------------------ HP and SP

int32_t cCharaBase::AddHP(int32_t nDelta, int32_t bForced, int32_t bShowGauge)
{
    // A character whose definition is invincible ignores any non-forced loss, and a zero delta
    // too. A heal still passes.
    if (bForced == 0 && nDelta <= 0 && m_Def.m_nInvincible != 0) return 0;
    const int32_t nMax = m_Def.m_nMaxHP;
    int64_t nChange = nDelta;
    // A gain is capped at the room left, worked out in 64 bits: maximum 100, HP 95 and delta 20
    // give a change of 5. A loss is not capped.
    if (nChange > 0 && nChange > static_cast<int64_t>(nMax) - m_nHP) nChange = static_cast<int64_t>(nMax) - m_nHP;
    int64_t nHP = static_cast<int64_t>(m_nHP) + nChange;
    if (nHP > nMax) nHP = nMax;
    if (nHP < 0) nHP = 0;
    m_nHP = static_cast<int32_t>(nHP);
    // Reaching 0 returns 1 and shows no gauge; for example, HP 3 with delta −10 ends at 0.
    if (m_nHP <= 0) {
        m_nHP = 0;
        return 1;
    }
    // The gauge shows the capped change, not the requested one.
    if (bShowGauge != 0) ShowHPGauge(ClampToInt32(nChange));
    return 0;
}

void cCharaBase::ShowHPGauge(int32_t nDelta)
{
    SetGauge(m_HPGauge, m_nHP, m_Def.m_nMaxHP, nDelta);
}

int32_t cCharaBase::AddSP(int32_t nDelta, int32_t bShowGauge)
{
    // Works like AddHP but has no invincibility check and no signal at 0; it always returns 0.
    const int32_t nMax = m_Def.m_nMaxSP;
    int64_t nChange = nDelta;
    if (nChange > 0 && nChange > static_cast<int64_t>(nMax) - m_nSP) nChange = static_cast<int64_t>(nMax) - m_nSP;
    int64_t nSP = static_cast<int64_t>(m_nSP) + nChange;
    if (nSP > nMax) nSP = nMax;
    if (nSP < 0) nSP = 0;
    m_nSP = static_cast<int32_t>(nSP);
    if (bShowGauge != 0) ShowSPGauge(ClampToInt32(nChange));
    return 0;
}

void cCharaBase::ShowSPGauge(int32_t nDelta)
{
    SetGauge(m_SPGauge, m_nSP, m_Def.m_nMaxSP, nDelta);
}

// ------------------------------------------------------------------ invincibility

void cCharaBase::SetInvincibleFrames()
{
    const int64_t b = g_Stage.m_nSubSteps;
    // Counted in sub-steps: 4 sub-steps with a side-0 setting of 30 give 120. Side 0 reads the
    // first setting and every other side the second.
    m_nInvincible = ClampToInt32(b * (m_nSide == 0 ? g_Stage.m_nInvincible1 : g_Stage.m_nInvincible2));
}

void cCharaBase::StartInvincibility(int32_t nAttackerKey)
{
    SetInvincibleFrames();
    const int64_t b = g_Stage.m_nSubSteps;
    // Also starts the attacker's own repeat window, counted in sub-steps the same way.
    m_lHitAttackers.push_back(
        {nAttackerKey, ClampToInt32(b * (m_nSide == 0 ? g_Stage.m_nHitRepeat1 : g_Stage.m_nHitRepeat2))});
}

void cCharaBase::CountDownInvincibility()
{
    if (m_nInvincible > 0) m_nInvincible -= 1;
    for (auto it = m_lHitAttackers.begin(); it != m_lHitAttackers.end();) {
        // An entry at 1 or less is removed instead of falling to 0. An entry of 3 therefore stays
        // through two calls and goes on the third.
        if (it->m_nStepsLeft <= 1) {
            it = m_lHitAttackers.erase(it);
        } else {
            it->m_nStepsLeft -= 1;
            ++it;
        }
    }
}

int32_t cCharaBase::IsInvincible() const
{
    return m_nInvincible > 0 ? 1 : 0;
}

int32_t cCharaBase::IsInvincibleTo(int32_t nAttackerKey) const
{
    // General invincibility covers every attacker; otherwise only the attackers still listed are
    // blocked.
    if (IsInvincible() != 0) return 1;
    for (const HitAttacker& entry : m_lHitAttackers)
        if (entry.m_nKey == nAttackerKey) return 1;
    return 0;
}

// ------------------------------------------------------------------ damage and defeat

namespace {

// Power less defence, held to 0..999999; a power of 0 or less is used as it is (it heals).
int64_t DamageFrom(int32_t nPower, int32_t nDefence)
{
    // Power 50 against defence 20 gives 30, and power 10 against 20 gives 0. Power −5 stays −5, so
    // AddHP receives +5.
    if (nPower <= 0) return nPower;
    return ClampWide(static_cast<int64_t>(nPower) - nDefence, 0, 999999);
}

}  // namespace

int32_t cCharaBase::TakeContactDamage(cCharaBase* lpAttacker)
{
    if (lpAttacker == nullptr) return 0;
    const int64_t nDamage = DamageFrom(lpAttacker->m_Def.m_nPower, m_Def.m_nDef);
    // The change is not forced and shows the gauge. The result is AddHP's, where 1 means HP
    // reached 0.
    const int32_t nResult = AddHP(ClampToInt32(-nDamage), 0, 1);
    if (lpAttacker->m_Def.m_nHitEffect != 0) {
        double aMine[4], aTheirs[4];
        BoxRect(m_CharaBox, aMine);
        BoxRect(lpAttacker->m_CharaBox, aTheirs);
        // The effect spans both contact boxes and is drawn at the attacker's scale.
        AddHitEffect(lpAttacker->m_Def.m_nHitEffect, aMine, aTheirs, lpAttacker->m_Def.m_nGiant);
    }
    // The impact applies even when no damage was done. Trigger 1 flows fire on non-zero power and
    // trigger 2 flows on non-zero impact.
    ImpactFromCharacter(lpAttacker);
    if (lpAttacker->m_Def.m_nPower != 0) FireFlows(this, 1);
    if (lpAttacker->m_Def.m_nImp != 0) FireFlows(this, 2);
    return nResult;
}

int32_t cCharaBase::TakeShotDamage(cShot* lpShot)
{
    if (lpShot == nullptr) return 0;
    const cEdShot& rec = lpShot->m_Rec;
    const int64_t nDamage = DamageFrom(rec.m_nPower, m_Def.m_nDef);
    const int32_t nResult = AddHP(ClampToInt32(-nDamage), 0, 1);
    if (rec.m_nEffect != 0) {
        double aMine[4];
        BoxRect(m_ShotBox, aMine);
        const double aShot[4] = {lpShot->m_dBoxLeft, lpShot->m_dBoxTop, lpShot->m_dBoxRight, lpShot->m_dBoxBottom};
        // A shot size of 0 is treated as scale 1.
        AddHitEffect(rec.m_nEffect, aMine, aShot, rec.m_nSize != 0 ? rec.m_nSize : 1);
    }
    ImpactFromShot(lpShot);
    if (rec.m_nPower != 0) FireFlows(this, 1);
    if (rec.m_nImpact != 0) FireFlows(this, 2);
    return nResult;
}

int32_t cCharaBase::Defeat()
{
    // Trigger 3 flows are fired and then run once with bDying set, so only flows with that trigger
    // step.
    FireFlows(this, 3);
    RunObjectFlows(1);
    // Score is added in 64 bits and held to 0..999999, so a negative score value cannot take it
    // below 0.
    g_SaveData.nScore =
        static_cast<int32_t>(ClampWide(static_cast<int64_t>(g_SaveData.nScore) + m_Def.m_nScore, 0, 999999));
    int32_t nTaken = 0;
    if (cItem* lpItem = GetCarriedItem()) {
        // The carried item goes to the first player, if there is one.
        if (!Player.empty()) nTaken = TakeItem(lpItem, &CheckedAt(Player, 0));
    }
    // The stage has ended: everything is torn down with it, links included.
    cPlayState* lpState = PlayState();
    // Returning 1 skips the unlinking, the defeated flag and the defeat effect.
    if ((lpState != nullptr && lpState->m_nResult == 1) || nTaken == 1) return 1;
    UnlinkForDefeat();
    m_bDefeated = 1;
    m_CharaEffect.Start(m_Def.m_nDefeatEffect, m_Def.m_nDefeatEffectA, 0);
    return 0;
}

// ------------------------------------------------------------------ conditions

int32_t cCharaBase::CheckValueCondition(const cEdCondition& condition)
{
    int32_t nValue = 0;
    // Owner 2 compares the stage's automatic scroll speed: status 0 across, 1 down. Any other
    // status is false.
    if (condition.m_nLeftOwner == 2) {
        if (condition.m_nLeftStatus == 0)
            nValue = g_Stage.m_nAutoScrollSpeedX;
        else if (condition.m_nLeftStatus == 1)
            nValue = g_Stage.m_nAutoScrollSpeedY;
        else
            return 0;
        return CompareByOp(nValue, condition.m_nVarIndex, condition.m_nCompare);
    }
    // Owner 1 judges the target, and any other owner this character; a missing target is false.
    // Status 0 and statuses above 6 are false.
    const cCharaBase* lpSubject = condition.m_nLeftOwner == 1 ? m_lpTarget : this;
    if (lpSubject == nullptr) return 0;
    const cEdChara& def = lpSubject->m_Def;
    switch (condition.m_nLeftStatus) {
    case 1: nValue = def.m_bTransparent; break;
    case 2: nValue = def.m_bFixedDir; break;
    case 3: nValue = def.m_nFlying; break;
    case 4: nValue = def.m_nInvincible; break;
    case 5: nValue = def.m_nGiant; break;
    case 6: nValue = def.m_bScrollSync; break;
    default: return 0;
    }
    return CompareByOp(nValue, condition.m_nVarIndex, condition.m_nCompare);
}

int32_t cCharaBase::CheckStateCondition(const cEdCondition& condition)
{
    const cCharaBase* lpSubject = condition.m_nLeftOwner == 1 ? m_lpTarget : this;
    if (lpSubject == nullptr) return 0;
    int32_t nResult = 0;
    switch (condition.m_nLeftStatus) {
    // Statuses 0 and 1 test facing. Status 2 means a walker that rides, or that is neither jumping
    // nor airborne.
    case 0: nResult = lpSubject->m_nDir == 0; break;
    case 1: nResult = lpSubject->m_nDir == 1; break;
    case 2:
        nResult = lpSubject->m_Def.m_nFlying == 0 &&
                  (lpSubject->m_bRiding != 0 || (lpSubject->m_bJumping == 0 && lpSubject->m_bAirborne == 0));
        break;
    case 3:
        // Side 0 works its screen state out afresh; other sides use the stored flag.
        nResult = lpSubject->m_nSide == 0 ? lpSubject->IsOnScreen() : lpSubject->m_bOnScreen;
        break;
    default: return 0;
    }
    // Compare 1 negates the result; any other compare value leaves it as it is.
    if (condition.m_nCompare == 1) nResult = !nResult;
    return nResult != 0 ? 1 : 0;
}

int32_t cCharaBase::CheckDistanceCondition(const cEdCondition& condition)
{
    const cCharaBase* lpSubject = nullptr;
    // Owner 0 judges the first player and owner 1 the target; any other owner has no subject and
    // is false.
    if (condition.m_nLeftOwner == 0)
        lpSubject = Player.empty() ? nullptr : &CheckedAt(Player, 0);
    else if (condition.m_nLeftOwner == 1)
        lpSubject = m_lpTarget;
    if (lpSubject == nullptr) return 0;

    // The reach is value × 16 plus the right-hand index: value 3 and index 5 give 53.
    const int64_t R = static_cast<int64_t>(condition.m_nValue) * 16 + condition.m_nRightVarIndex;
    bool bInRange = false;
    const int32_t nAxis = condition.m_nExtra;
    if (nAxis >= 0 && nAxis <= 5) {
        // Refreshes this character's screen edges before DistanceAxisRange reads them.
        GetScreenRect();
        const bool bVertical = nAxis >= 3;
        const AxisRange r = DistanceAxisRange(nAxis, R);
        const int64_t n = bVertical ? lpSubject->m_nTop : lpSubject->m_nLeft;
        const int64_t f = bVertical ? lpSubject->m_nBottom : lpSubject->m_nRight;
        const int64_t o = bVertical ? lpSubject->m_nOffsetY : lpSubject->m_nOffsetX;
        // The subject is in range when its far edge less its offset reaches lo, and its near edge
        // plus its offset stays within hi.
        bool bFirst = f - o >= r.lo;
        // Vertically, a subject whose hit box reaches its cell bottom uses its full bottom edge
        // for the first test.
        if (bVertical && kExactVerticalRange == 0 &&
            static_cast<int64_t>(lpSubject->m_nHitHeight) + lpSubject->m_nOffsetY >= lpSubject->m_nHeight)
            bFirst = f >= r.lo;
        bInRange = bFirst && n + o <= r.hi;
    } else if (nAxis == 6) {
        // Axis 6 compares the straight-line distance between the two hit-box centres with the
        // reach.
        const double dx = (m_dX + m_nHitWidth / 2.0) - (lpSubject->m_dX + lpSubject->m_nHitWidth / 2.0);
        const double dy = (m_dY + m_nHitHeight / 2.0) - (lpSubject->m_dY + lpSubject->m_nHitHeight / 2.0);
        bInRange = static_cast<double>(R) >= std::sqrt(dx * dx + dy * dy);
    } else {
        return 0;
    }
    // Compare 0 asks for in range, 1 for out of range; any other compare value is false.
    if (condition.m_nCompare == 0) return bInRange ? 1 : 0;
    if (condition.m_nCompare == 1) return bInRange ? 0 : 1;
    return 0;
}

cCharaBase::AxisRange cCharaBase::DistanceAxisRange(int32_t nAxis, int64_t nReach) const
{
    // Trace with left 100, width 32 and reach 40: h is 16 and m is 116. Both sides give {60, 172}.
    // Ahead while facing right (m_nDir 1) gives {116, 172}; behind gives {60, 116}.
    const bool bRight = m_nDir == 1;
    int64_t c = nReach, a = nReach;   // reach behind the start and beyond the end of the box
    bool bBoth = true;
    if (nAxis == 1 || nAxis == 4) {   // ahead
        c = bRight ? 0 : nReach;
        a = bRight ? nReach : 0;
        bBoth = false;
    } else if (nAxis == 2 || nAxis == 5) {   // behind
        c = bRight ? nReach : 0;
        a = bRight ? 0 : nReach;
        bBoth = false;
    }
    const int64_t s = nAxis >= 3 ? m_nTop : m_nLeft;
    const int64_t h = (nAxis >= 3 ? m_nHeight : m_nWidth) / 2;
    const int64_t m = s + h;
    // With reach 0, both sides give the box itself, {100, 132}, and one side gives the single
    // point {116, 116}.
    if (c == 0 && a == 0) return bBoth ? AxisRange{s, m + h} : AxisRange{m, m};
    return {c != 0 ? s - c : m, a != 0 ? m + h + a : m};
}

// ------------------------------------------------------------------ animation requests

void cCharaBase::StopAnimeByKey(int32_t nKey)
{
    // Drops every request of that key, whatever its state.
    m_lAnimeRequests.remove_if([nKey](const cAnimeRequest& r) { return r.m_nKey == nKey; });
}

void cCharaBase::StopFinishedAnimeByKey(int32_t nKey)
{
    for (auto it = m_lAnimeRequests.begin(); it != m_lAnimeRequests.end();) {
        if (it->m_nKey != nKey) {
            ++it;
        } else if (static_cast<int64_t>(it->m_nRemaining) + it->m_nCommandFrames - 1 < 0) {
            it = m_lAnimeRequests.erase(it);
        } else {
            it->m_bHold = 1;
            ++it;
        }
    }
}

void cCharaBase::ReleaseAnimeKey(int32_t nKey)
{
    // Held requests of the key resume advancing and count for selection again.
    for (cAnimeRequest& request : m_lAnimeRequests)
        if (request.m_nKey == nKey) request.m_bHold = 0;
}

int32_t cCharaBase::UpdateAnimation(int32_t bFrozen)
{
    // When frozen, nothing advances or counts down, but a frame is still chosen.
    if (bFrozen == 0) {
        m_Anime.Advance();
        for (auto it = m_lAnimeRequests.begin(); it != m_lAnimeRequests.end();) {
            if (it->m_bHold != 0) {
                ++it;
            } else if (it->m_Player.Advance() == AnimeFinished) {
                it = m_lAnimeRequests.erase(it);
            } else {
                // The countdown stops at INT32_MIN, so a long-expired request cannot wrap around.
                if (it->m_nRemaining > INT32_MIN) it->m_nRemaining -= 1;
                ++it;
            }
        }
    }
    // Among running timed requests the one closest to its end wins; once every timed request
    // has run out, the one that ran out last holds its frame. An untimed request plays only
    // while nothing else is chosen.
    int32_t nBest = INT32_MAX;
    const cAnimeRequest* lpChosen = nullptr;
    bool bExpired = false;
    for (const cAnimeRequest& request : m_lAnimeRequests) {
        if (request.m_bHold != 0) continue;
        // The result depends on list order. Timed −4 then −1 chooses −1; −1 then −4 keeps −1.
        // After expiry, untimed requests with remaining at or below 0 are candidates too.
        if (bExpired) {
            if (request.m_nRemaining <= 0 && request.m_nRemaining > nBest) {
                nBest = request.m_nRemaining;
                lpChosen = &request;
            }
        } else if (request.m_bTimed != 0) {
            if (request.m_nRemaining < nBest) {
                nBest = request.m_nRemaining;
                lpChosen = &request;
            }
            if (request.m_nRemaining <= 0 && nBest <= 0) bExpired = true;
        } else if (lpChosen == nullptr) {
            lpChosen = &request;
        }
    }
    // With nothing chosen, the character's own animation frame is shown.
    return lpChosen != nullptr ? lpChosen->m_Player.GetFrame() : m_Anime.GetFrame();
}
