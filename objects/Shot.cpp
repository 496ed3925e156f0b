// One shot or sword swing: set-up from the command's shot record and the launch record, one
// sub-step of motion (movement kinds, acceleration, life and range), the sword's walk over the
// entries of its sword type beside its owner, the block test and drawing.
//
// Speeds are pixels per sub-step: a per-frame value from a record divides by b, the sub-step
// count. Every double that becomes an integer goes through TruncToInt32, so a speed of 0 or a
// huge range from a file never turns an infinity into a count.
#include <cmath>
#include <cstdint>

#include "core/CheckedAccess.h"
#include "objects/PlayNumbers.h"
#include "data/EdDatabase.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "media/graphics/DDBlt.h"
#include "objects/CharaBase.h"
#include "objects/CharaDraw.h"
#include "objects/Motion.h"
#include "objects/MoveSolve.h"
#include "objects/ObjectLinks.h"
#include "objects/Shot.h"
#include "objects/ShotLaunch.h"
#include "shell/ShellGlobals.h"
#include "shell/SystemIni.h"
#include "stage/BlockMap.h"
#include "stage/PlayState.h"
#include "stage/Player.h"

namespace {

// Frames 0, 1, 2 for 7 ticks each, then finished: a sword.
const int32_t kSwordPattern[] = {0, 7, 0, 1, 7, 0, 2, 7, 0, AnimeFinished, 0, 0};
// Frames 0 and 1 for 8 ticks each, looping: a shot.
const int32_t kShotPattern[] = {0, 8, 0, 1, 8, 0, AnimeRestart, 0, 0};

// The sword type of a number, or null when the database has none (reported once per number).
const cEdSwordType* SwordTypeOf(int32_t nType)
{
    // A negative number or one past the end of the database's sword types gives null, so callers
    // can index the result without their own range checks.
    if (nType >= 0 && static_cast<size_t>(nType) < g_Database.m_vSwordType.size())
        return &g_Database.m_vSwordType[static_cast<size_t>(nType)];
    return nullptr;
}

// The entry is one step of a sword type's swing. Null comes back when the type is missing or the
// entry number lies outside its steps. SwordStep takes a null after advancing as the end of the
// swing.
const cEdSwordTypeEntry* SwordEntryOf(int32_t nType, int32_t nEntry)
{
    const cEdSwordType* lpType = SwordTypeOf(nType);
    if (lpType == nullptr || nEntry < 0 || static_cast<size_t>(nEntry) >= lpType->m_vSteps.size()) return nullptr;
    return &lpType->m_vSteps[static_cast<size_t>(nEntry)];
}

// Axis 0 is the horizontal scroll and any other number the vertical one. Without a play state
// there is no axis and the result is null.
cScrollAxis* AxisOf(int32_t nAxis)
{
    cPlayState* lpState = PlayState();
    if (lpState == nullptr) return nullptr;
    return nAxis == 0 ? &lpState->m_ScrollX : &lpState->m_ScrollY;
}

// Callers add this to a screen coordinate to get a stage coordinate. Without a play state it is
// 0.0, so screen and stage coordinates coincide.
double ScrollPosition(int32_t nAxis)
{
    const cScrollAxis* lpAxis = AxisOf(nAxis);
    return lpAxis != nullptr ? lpAxis->m_dPosition : 0.0;
}

// A screen-fixed shot rides with the automatic scroll unless the view stands at a bound.
double CarriedSpeed(int32_t nAxis, double dKeep)
{
    // Without a play state the speed is 0.0. Move passes 0.0 as dKeep at the start of a sub-step,
    // so a fixed shot stands still while the view is at a bound. When the range ends it passes the
    // speed it already has.
    const cScrollAxis* lpAxis = AxisOf(nAxis);
    if (lpAxis == nullptr) return 0.0;
    return lpAxis->m_bEdge != 0 ? dKeep : lpAxis->m_dSpeed;
}

}  // namespace

// Index 0 is the sword pattern and index 1 the shot pattern. Init passes m_bIsShot as the pattern
// number. The list ends with a null entry.
const int32_t* const ShotAnimeList[] = {kSwordPattern, kShotPattern, nullptr};

// ------------------------------------------------------------------ boxes

void cShot::ScaleBoxes(int32_t nScale)
{
    // Each base value is multiplied in 64 bits and saturated to an int32. For example, a base
    // width of 12 at scale 3 gives 36. Init and SwordStep set the base values.
    m_nBoxOffsetX = ClampToInt32(static_cast<int64_t>(nScale) * m_nBaseBoxOffsetX);
    m_nBoxOffsetY = ClampToInt32(static_cast<int64_t>(nScale) * m_nBaseBoxOffsetY);
    m_nBoxWidth = ClampToInt32(static_cast<int64_t>(nScale) * m_nBaseBoxWidth);
    m_nBoxHeight = ClampToInt32(static_cast<int64_t>(nScale) * m_nBaseBoxHeight);
}

// The shift is half the base hit height per unit of scale change, which keeps the vertical centre
// in place. Example: base height 16 going from scale 1 to 3 moves m_dY up by 2 * 8 = 16, and the
// centre stays at y+8. Equal scales return before any move. The result is always 0.
int32_t cShot::KeepBottomOnRescale(int32_t nNew, int32_t nOld)
{
    if (nNew == nOld) return 0;
    m_dY -= (static_cast<double>(nNew) - nOld) * (m_nBaseHitHeight >> 1);
    ClampY(2);
    return 0;
}

// The edges are inclusive. For example, a box left of 100 with width 16 gives a right edge of 115.
// ClampShotX calls this after every horizontal change.
void cShot::UpdateBoxesX()
{
    m_dBoxLeft = m_dX + m_nBoxOffsetX;
    m_dBoxRight = m_dBoxLeft + m_nBoxWidth - 1;
}

// The vertical edges follow the same inclusive rule as the horizontal ones.
void cShot::UpdateBoxesY()
{
    m_dBoxTop = m_dY + m_nBoxOffsetY;
    m_dBoxBottom = m_dBoxTop + m_nBoxHeight - 1;
}

// The stage width is 0 without a play state. The result is 3 when the shot was pushed back inside
// and 0 otherwise. Cells are 32 pixels wide: an m_dX of 70 and a right edge of 85 both fall in
// cell 2.
int32_t cShot::ClampShotX()
{
    cPlayState* lpState = PlayState();
    const int32_t nWidth = lpState != nullptr ? lpState->m_ScrollX.m_nStageExtent : 0;
    int32_t nResult = 0;
    if (m_dX < 0.0) {
        m_dX = 0.0;
        nResult = 3;
    } else if (m_dX + m_nHitWidth - 1 >= nWidth) {
        m_dX = static_cast<double>(nWidth) - m_nHitWidth;
        nResult = 3;
    }
    m_dRight = m_dX + m_nHitWidth - 1;
    UpdateBoxesX();
    m_nCellLeft = TruncToInt32(m_dX) >> 5;
    m_nCellRight = TruncToInt32(m_dRight) >> 5;
    return nResult;
}

// ------------------------------------------------------------------ set-up

void cShot::Init(int32_t nKey, cCharaBase* lpShooter, int32_t nKind, const cEdShot& record, const ShotLaunch& launch)
{
    // A size of zero or less becomes 1. The scale, the sword sizes and the drawing therefore all
    // multiply by a positive size.
    m_Rec = record;
    if (m_Rec.m_nSize <= 0) m_Rec.m_nSize = 1;

    // The sign of the launch's horizontal velocity overrides the shooter's facing. A zero velocity
    // keeps the shooter's facing.
    int32_t nDir = lpShooter != nullptr ? lpShooter->m_nDir : 0;
    if (launch.m_dVelX > 0.0) nDir = 1;
    else if (launch.m_dVelX < 0.0) nDir = 0;

    int32_t w = 16, h = 16;
    // Kind 12 is a sword. Its move kind is read as a sword type number, and its size comes from
    // that type's first entry. A missing entry gives 0 by 0.
    if (nKind == 12) {
        const cEdSwordTypeEntry* lpEntry = SwordEntryOf(m_Rec.m_nMoveKind, 0);
        w = lpEntry != nullptr ? lpEntry->m_nWidth : 0;
        h = lpEntry != nullptr ? lpEntry->m_nHeight : 0;
        m_bIsShot = 0;
    } else {
        m_bIsShot = 1;
    }
    // SwordStep looks the owner up again by this key on every sub-step.
    m_nOwnerKey = lpShooter != nullptr ? lpShooter->m_nKey : 0;

    const int32_t nSide = lpShooter != nullptr ? lpShooter->m_nSide : 0;
    // The animation pattern number is 1 for a shot and 0 for a sword, picking from ShotAnimeList.
    SetupGraphics(nKey, nSide, lpShooter != nullptr ? lpShooter->m_nSubKind : 0, m_Rec.m_nSide, m_Rec.m_nGraphic,
                  ShotAnimeList, m_bIsShot != 0 ? 1 : 0, 0, 0, w, h, 16, 16, nDir, 1, launch.m_nClone, nullptr);

    // With the same-side flag set, the shooter's hit group replaces the record's side. It also
    // becomes the faction that HitsBlocks tests cells against.
    if (m_Rec.m_bSameSide != 0 && lpShooter != nullptr) {
        m_Rec.m_nSide = lpShooter->m_Def.m_nHitGroup;
        m_nFaction = m_Rec.m_nSide;
    }

    // A sword's box covers its whole size. A shot's box is centred on its 16 by 16 cell: a box 6
    // wide gets offset 8 - 3 = 5 and covers pixels 5..10.
    if (m_bIsShot == 0) {
        m_nBoxOffsetX = m_nBaseBoxOffsetX = 0;
        m_nBoxOffsetY = m_nBaseBoxOffsetY = 0;
        m_nBoxWidth = m_nBaseBoxWidth = w;
        m_nBoxHeight = m_nBaseBoxHeight = h;
    } else {
        const int32_t bw = nSide == 0 ? g_Stage.m_nHeroShotBoxWidth : g_Stage.m_nCharaShotBoxWidth;
        const int32_t bh = nSide == 0 ? g_Stage.m_nHeroShotBoxHeight : g_Stage.m_nCharaShotBoxHeight;
        m_nBoxOffsetX = m_nBaseBoxOffsetX = 8 - (bw >> 1);
        m_nBoxOffsetY = m_nBaseBoxOffsetY = 8 - (bh >> 1);
        m_nBoxWidth = m_nBaseBoxWidth = bw;
        m_nBoxHeight = m_nBaseBoxHeight = bh;
    }

    // The base box values are in place before the record's size is applied as the scale.
    SetScale(m_Rec.m_nSize, 1);

    // X is clamped before Y is set, and ClampShotX refreshes the horizontal cells and box.
    m_dX = launch.m_nX;
    ClampShotX();
    m_dY = launch.m_nY;
    ClampY(2);

    // A per-frame launch velocity becomes one per sub-step. For example, 4 pixels per frame at 2
    // sub-steps gives 2.
    const double b = SubStepsD();
    m_dVelX = launch.m_dVelX / b;
    m_dVelY = launch.m_dVelY / b;

    if (m_Rec.m_bAccel != 0) {
        m_bAccel = 1;
        // The acceleration is in tenths, plus one step per formation index. Accel 20, step 5 and
        // index 2 give 30 * 0.1 = 3, or 1.5 at 2 sub-steps. SplitAccel then divides by the
        // sub-steps and 60 again.
        m_dAccel = (m_Rec.m_nAccel + m_Rec.m_nAccelStep * m_nFormationIndex) * 0.1 / b;
        SplitAccel(m_dAccelX, m_dAccelY, launch.m_dVelX, launch.m_dVelY);
    } else {
        m_bAccel = 0;
        m_dAccel = 0.0;
        m_dAccelX = 0.0;
        m_dAccelY = 0.0;
    }
    m_dSpeedX = 0.0;
    m_dSpeedY = 0.0;
    m_bScreenFixed = m_Rec.m_bScreenFixed;

    // Life counts in sub-steps, at 6 per frame unit per sub-step, and the product saturates. For
    // example, life 10 at 2 sub-steps gives 120.
    if (m_Rec.m_bLife != 0) m_nLifeLeft = ClampToInt32(static_cast<int64_t>(launch.m_nLife) * SubSteps() * 6);

    if (m_Rec.m_bRange != 0) {
        // The range is in 16-pixel units less the hit width. Range 5 with width 16 gives 64
        // pixels. At a launch speed of 8 and 2 sub-steps, v is 4, so the range lasts 16 sub-steps.
        double A = static_cast<double>(launch.m_nRange) * 16 - m_nHitWidth;
        if (A < 0.0) A = 0.0;
        const double v = std::fabs(launch.m_dSpeed / b);
        const int32_t nb = SubSteps();
        if (A > 0.0 && v > 0.0) {
            m_nRangeLeft = TruncToInt32(A / v);
        } else {
            // With no distance or no speed, the range lasts one frame of sub-steps. If one frame
            // would cover more than the hit width, it is cut to the steps that cover that width.
            m_nRangeLeft = nb;
            if (nb * v > m_nHitWidth) m_nRangeLeft = TruncToInt32(m_nHitWidth / v);
        }
        if (m_nRangeLeft < nb) {
            // The range ends inside one frame: fly that frame, covering exactly the range. A shot
            // without a velocity has nothing to scale and stays where it is.
            const double L1 = std::fabs(launch.m_dVelX) + std::fabs(launch.m_dVelY);
            if (L1 > 0.0) {
                // This scales the velocity so that |vx| + |vy| per sub-step is A / b, making one
                // frame cover A. For example, A of 6 at 2 sub-steps with velocity (4, 0) gives vx
                // 3, or 6 pixels in the frame.
                m_dVelX = (A / b) * launch.m_dVelX / L1;
                m_dVelY = (A / b) * launch.m_dVelY / L1;
            }
            m_nRangeLeft = nb;
        }
    }

    // A shot takes part in play from its launch: the per-frame appearance pass is for characters.
    m_bAppeared = 1;
    // The movement kinds take step 0 as their first call. They use the turn and end steps and the
    // done flag from here on.
    m_nStep = 0;
    m_nSwordEntry = 0;
    m_nTurnStep = 0;
    m_nEndStep = 0;
    m_bMotionDone = 0;
    // LiveTarget checks later whether this target has been defeated.
    m_lpTargetChara = lpShooter != nullptr ? lpShooter->m_lpTarget : nullptr;
}

// The acceleration is split along (vx, vy) and divided by the sub-steps and 60. For example,
// velocity (3, 4), accel 1.2 and one sub-step give ax 0.6 * 1.2 / 60 = 0.012 and ay 0.016. An
// axis-aligned velocity takes the full value with its sign, and a zero velocity gives none.
void cShot::SplitAccel(double& ax, double& ay, double vx, double vy) const
{
    const double b = SubStepsD();
    auto f = [b](double x) { return x / b / 60; };
    if (vx != 0.0 && vy != 0.0) {
        const double L = std::sqrt(vx * vx + vy * vy);
        ax = f(vx / L * m_dAccel);
        ay = f(vy / L * m_dAccel);
    } else if (vx != 0.0) {
        ax = vx > 0.0 ? f(m_dAccel) : -f(m_dAccel);
        ay = 0.0;
    } else if (vy != 0.0) {
        ax = 0.0;
        ay = vy > 0.0 ? f(m_dAccel) : -f(m_dAccel);
    } else {
        ax = 0.0;
        ay = 0.0;
    }
}

// ------------------------------------------------------------------ motion

namespace {

// The first call of the aiming, homing and falling kinds: speed per sub-step and the steps at
// which the kind turns and ends (M1 and M2 half blocks of flight).
void FirstMotionStep(cShot& shot, bool bEnd)
{
    const cEdShot& r = shot.m_Rec;
    // Speed is in tenths per frame, spread over the sub-steps. Speed 40 at 2 sub-steps gives 2, so
    // a move value of 3 turns after 48 / 2 = 24 steps. At speed 0 the turn step keeps its value,
    // which is 0 from Init, and the end step is 0.
    shot.m_dSpeed = (r.m_nSpeed + r.m_nSpeedStep * shot.m_nFormationIndex) * 0.1 / SubStepsD();
    if (shot.m_dSpeed != 0.0 && r.m_nMoveValue[0] != 0)
        shot.m_nTurnStep = TruncToInt32(r.m_nMoveValue[0] * 16 / shot.m_dSpeed);
    if (bEnd) shot.m_nEndStep = shot.m_dSpeed != 0.0 ? TruncToInt32(r.m_nMoveValue[1] * 16 / shot.m_dSpeed) : 0;
}

// The velocity of the shot's speed from its cell's centre on screen to the target's.
void AimAt(cShot& shot, const cCharaBase& target, double& vx, double& vy)
{
    // The screen rect is refreshed so that the shot's centre uses its current position. Both
    // centres are in screen pixels.
    shot.GetScreenRect();
    int32_t nRequest = 0;
    AimVelocity(vx, vy, nRequest, &target, shot.m_nLeft + shot.m_nWidth / 2, shot.m_nTop + shot.m_nHeight / 2,
                target.m_nLeft + target.m_nWidth / 2, target.m_nTop + target.m_nHeight / 2, shot.m_dSpeed,
                shot.m_bScreenFixed, 0, 0);
}

cCharaBase* HeroTarget()
{
    return PlayerOne();
}

// A defeated target counts as none.
cCharaBase* LiveTarget(cShot& shot)
{
    cCharaBase* lpTarget = shot.m_lpTargetChara;
    return (lpTarget != nullptr && lpTarget->m_bDefeated == 0) ? lpTarget : nullptr;
}

// Aims exactly once, when the step equals the turn step. Kind 1 aims at player one, kind 2 at
// FindNearestToMe with move value 1, and kind 3 at the shooter's live target. Without a target the
// velocity stays as it is, but the kind is still done.
void AimOnce(cShot& shot, int32_t nKind)
{
    if (shot.m_bMotionDone != 0) return;
    if (shot.m_nStep == 0) FirstMotionStep(shot, false);
    if (shot.m_nStep == shot.m_nTurnStep) {
        cCharaBase* lpTarget = nullptr;
        if (nKind == 1) lpTarget = HeroTarget();
        else if (nKind == 2) lpTarget = shot.FindNearestToMe(shot.m_Rec.m_nMoveValue[1]);
        else lpTarget = LiveTarget(shot);
        if (lpTarget != nullptr) {
            AimAt(shot, *lpTarget, shot.m_dVelX, shot.m_dVelY);
            if (shot.m_bAccel != 0) shot.SplitAccel(shot.m_dAccelX, shot.m_dAccelY, shot.m_dVelX, shot.m_dVelY);
        }
        shot.m_bMotionDone = 1;
    }
    ++shot.m_nStep;
}

// From the turn step until the end step, this re-aims on every step. Kind 4 aims at player one,
// kind 6 at the live target, and kinds 5 and 7 at FindNearestToMe with move value 2. With
// acceleration, the velocity is replaced only on the turn step; after that only the acceleration's
// direction follows the target.
void Home(cShot& shot, int32_t nKind)
{
    if (shot.m_bMotionDone != 0) return;
    if (shot.m_nStep == 0) FirstMotionStep(shot, true);
    if (shot.m_nStep >= shot.m_nEndStep) {
        shot.m_bMotionDone = 1;
    } else if (shot.m_nStep >= shot.m_nTurnStep) {
        cCharaBase* lpTarget = nullptr;
        if (nKind == 4) lpTarget = HeroTarget();
        else if (nKind == 6) lpTarget = LiveTarget(shot);
        else lpTarget = shot.FindNearestToMe(shot.m_Rec.m_nMoveValue[2]);
        if (lpTarget != nullptr) {
            double vx = 0.0, vy = 0.0;
            AimAt(shot, *lpTarget, vx, vy);
            if (shot.m_bAccel == 0 || shot.m_nStep == shot.m_nTurnStep) {
                shot.m_dVelX = vx;
                shot.m_dVelY = vy;
            }
            if (shot.m_bAccel != 0) shot.SplitAccel(shot.m_dAccelX, shot.m_dAccelY, vx, vy);
        }
    }
    ++shot.m_nStep;
}

// Unlike the other kinds, this has no done flag and runs on every sub-step.
void Wave(cShot& shot)
{
    cEdShot& r = shot.m_Rec;
    const double b = SubStepsD();
    const double c = static_cast<int32_t>(r.m_nMoveValue[1]);
    // The first call multiplies move value 0 by 16 in the shot's own record copy, saturated to
    // int16. Later calls therefore read the pixel value.
    if (shot.m_nStep == 0) {
        const int32_t nPixels = r.m_nMoveValue[0] * 16;
        r.m_nMoveValue[0] = static_cast<int16_t>(nPixels > INT16_MAX ? INT16_MAX : (nPixels < INT16_MIN ? INT16_MIN : nPixels));
        shot.m_nStep = 1;
        shot.m_dWaveExtra = 0.0;
        // A shot facing left starts half a turn later in phase.
        const double a = shot.m_nDir == 1 ? r.m_nMoveValue[2] : r.m_nMoveValue[2] + 180;
        // A wave of no angular speed stays at its start phase.
        shot.m_dWavePhase = r.m_nMoveValue[1] != 0 ? b * a / r.m_nMoveValue[1] : 0.0;
        const double h = CircleStep(r.m_nMoveValue[0], c, shot.m_dWavePhase, 1.0, 0.0);
        double t = std::atan2(shot.m_dVelY, shot.m_dVelX);
        // atan2 gives -π..π, which is moved into 0..2π. For example, an upward velocity (0, -1)
        // gives 3π/2.
        if (t < 0.0) t += 6.283185307179586;
        // This is the direction less 90 degrees, the perpendicular. A shot moving right (t = 0)
        // gets cos 0 and sin -1, so its offset is vertical.
        const double t2 = (t * 57.29577951308239 - 90) * 0.017453292519943278;
        shot.m_dWaveCos = std::cos(t2);
        shot.m_dWaveSin = std::sin(t2);
        shot.m_dVelX += h * std::cos(t2);
        shot.m_dVelY += h * std::sin(t2);
    } else {
        const double g = CircleStepY(r.m_nMoveValue[0], c, shot.m_dWavePhase, 1.0, 0.0);
        const double ox = shot.m_dVelX, oy = shot.m_dVelY;
        double nx = ox + g * shot.m_dWaveCos;
        double ny = oy + g * shot.m_dWaveSin;
        // A component that the wave would push across zero stops at zero instead of reversing.
        if ((ox < 0.0 && nx > 0.0) || (ox > 0.0 && nx < 0.0)) nx = 0.0;
        if ((oy < 0.0 && ny > 0.0) || (oy > 0.0 && ny < 0.0)) ny = 0.0;
        shot.m_dVelX = nx;
        shot.m_dVelY = ny;
        ++shot.m_nStep;
    }
    // The acceleration is split again along the new velocity on every step.
    if (shot.m_bAccel != 0) shot.SplitAccel(shot.m_dAccelX, shot.m_dAccelY, shot.m_dVelX, shot.m_dVelY);
}

// At the turn step the vertical velocity becomes vertical speed and flying ends. From then on,
// Move changes that speed only through acceleration.
void Fall(cShot& shot)
{
    if (shot.m_bMotionDone != 0) return;
    if (shot.m_nStep == 0) FirstMotionStep(shot, false);
    if (shot.m_nStep >= shot.m_nTurnStep) {
        shot.m_dSpeedY = shot.m_dVelY;
        shot.m_bFlying = 0;
        shot.m_bMotionDone = 1;
    }
    ++shot.m_nStep;
}

}  // namespace

// Kinds outside 1..9 leave the shot to its velocity.
void ShotMotionKind(cShot& shot, int32_t nKind)
{
    switch (nKind) {
    case 1:
    case 2:
    case 3: AimOnce(shot, nKind); break;
    case 4:
    case 5:
    case 6:
    case 7: Home(shot, nKind); break;
    case 8: Wave(shot); break;
    case 9: Fall(shot); break;
    default: break;
    }
}

// Returns 1 when the shot or sword ends and 0 otherwise. The order is: base speed from the scroll,
// the movement kind, acceleration, velocity, life, facing, then range.
int32_t cShot::Move()
{
    if (m_bIsShot == 0) return SwordStep();

    // A shot that is not flying keeps its vertical speed across sub-steps. That is how a falling
    // shot gathers speed.
    if (g_System.ScrollCarry() != 0) {
        m_dSpeedX = 0.0;
        if (m_bFlying != 0) m_dSpeedY = 0.0;
    } else if (m_bScreenFixed != 0) {
        m_dSpeedX = CarriedSpeed(0, 0.0);
        if (m_bFlying != 0) m_dSpeedY = CarriedSpeed(1, 0.0);
    } else {
        m_dSpeedX = 0.0;
        if (m_bFlying != 0) m_dSpeedY = 0.0;
    }

    const int32_t nKind = m_Rec.m_nMoveKind;
    if (nKind >= 0 && nKind <= 9) {
        // Kind n uses table entry 6 + n, and an entry without a function does nothing.
        const ShotMove fn = ShotMotionTable[6 + nKind].lpMove;
        if (fn != nullptr) fn(*this);
    }

    // A shot that is not flying takes its vertical acceleration straight into its speed.
    if (m_bAccel != 0) {
        m_dVelX += m_dAccelX;
        if (m_bFlying != 0) m_dVelY += m_dAccelY;
        else m_dSpeedY += m_dAccelY;
    }
    m_dSpeedX += m_dVelX;
    if (m_bFlying != 0) m_dSpeedY += m_dVelY;

    // The life is tested before counting down, so a shot ends on the pass after its counter
    // reaches 0.
    if (m_Rec.m_bLife != 0) {
        if (m_nLifeLeft <= 0) return 1;
        --m_nLifeLeft;
    }
    // A horizontal speed of zero keeps the facing.
    if (m_dSpeedX > 0.0) m_nDir = 1;
    else if (m_dSpeedX < 0.0) m_nDir = 0;

    if (m_Rec.m_bRange != 0) {
        if (m_nRangeLeft > 0) {
            --m_nRangeLeft;
        } else {
            // Stopping at range zeroes the velocity and sets move kind 0, so no movement kind runs
            // again. A screen-fixed shot still rides the scroll.
            if (m_Rec.m_bStopAtRange == 0) return 1;
            m_dVelX = 0.0;
            m_dVelY = 0.0;
            m_Rec.m_nMoveKind = 0;
            if (m_bScreenFixed != 0) {
                m_dSpeedX = CarriedSpeed(0, m_dSpeedX);
                if (m_bFlying != 0) m_dSpeedY = CarriedSpeed(1, m_dSpeedY);
            } else {
                m_dSpeedX = 0.0;
                m_dSpeedY = 0.0;
            }
        }
    }
    return 0;
}

int32_t cShot::MoveX()
{
    // The horizontal acceleration is added here as well before the limit is applied.
    if (m_dAccelX != 0.0) m_dSpeedX += m_dAccelX;
    if (m_dSpeedX != 0.0) {
        // The speed is held within the stage's per-step limit in both directions. For example, a
        // limit of 8 turns a speed of 11 into 8.
        const double dLimit = g_Stage.m_dSpeedLimitStep;
        if (m_dSpeedX > dLimit) m_dSpeedX = dLimit;
        if (m_dSpeedX < -dLimit) m_dSpeedX = -dLimit;
        m_dX += m_dSpeedX;
        ClampShotX();
    }
    return 0;
}

int32_t cShot::MoveY()
{
    if (m_dAccelY != 0.0) m_dSpeedY += m_dAccelY;
    // A zero vertical speed leaves the position and cells as they are.
    if (m_dSpeedY != 0.0) StepMoveY(2);
    return 0;
}

// ------------------------------------------------------------------ the sword

int32_t cShot::SwordStep()
{
    // The swing ends as soon as its owner can no longer be found. The owner's screen rect is
    // refreshed because the placement below reads it.
    cCharaBase* lpOwner = FindCharaByKey(m_nOwnerKey);
    if (lpOwner == nullptr) return 1;
    lpOwner->GetScreenRect();
    m_nDir = lpOwner->m_nDir;

    const cEdSwordTypeEntry* lpEntry = SwordEntryOf(m_Rec.m_nMoveKind, m_nSwordEntry);
    // A sword type that is missing or has run out of entries ends the swing.
    if (lpEntry == nullptr) return 1;
    const cEdSwordTypeEntry& e = *lpEntry;
    const int32_t s = m_Rec.m_nSize;
    // At the start of each entry, the sizes are set from the entry times the size, and the size is
    // at least 1 after Init.
    if (m_nStep == 0) {
        m_nBaseWidth = m_nBaseHitWidth = m_nBaseBoxWidth = e.m_nWidth;
        m_nBaseHeight = m_nBaseHitHeight = m_nBaseBoxHeight = e.m_nHeight;
        m_nWidth = m_nHitWidth = m_nBoxWidth = ClampToInt32(static_cast<int64_t>(s) * e.m_nWidth);
        m_nHeight = m_nHitHeight = m_nBoxHeight = ClampToInt32(static_cast<int64_t>(s) * e.m_nHeight);
    }

    const double vx = ScrollPosition(0), vy = ScrollPosition(1);
    const int32_t w = m_nWidth, h = m_nHeight;
    const cCharaBase& o = *lpOwner;
    const bool bRight = o.m_nDir == 1;
    // Side 0 places the sword in front of the owner, centred vertically, and side 1 behind, facing
    // away. Side 2 is above and side 3 below, both centred horizontally. For example, an owner
    // facing right with right edge 100 and scroll 0 puts m_dX at 101.
    switch (e.m_nSide) {
    case 0:
        m_dX = bRight ? o.m_nRight + vx + 1 : o.m_nLeft + vx - w;
        m_dY = o.m_nTop + (o.m_nHeight >> 1) + vy - (h >> 1);
        break;
    case 1:
        m_nDir = bRight ? 0 : 1;
        m_dX = bRight ? o.m_nLeft + vx - w : o.m_nRight + vx + 1;
        m_dY = o.m_nTop + (o.m_nHeight >> 1) + vy - (h >> 1);
        break;
    case 2:
        m_dX = o.m_nLeft + (o.m_nWidth >> 1) + vx - (w >> 1);
        m_dY = o.m_nTop + vy - h;
        break;
    case 3:
        m_dX = o.m_nLeft + (o.m_nWidth >> 1) + vx - (w >> 1);
        m_dY = o.m_nBottom + vy + 1;
        break;
    default:
        break;
    }
    const double ox = static_cast<double>(e.m_nOffsetX) * s, oy = static_cast<double>(e.m_nOffsetY) * s;
    // The offsets are scaled by the size. A sword facing left adds both offsets. Facing right, it
    // subtracts the offset on any axis the entry flips.
    if (!bRight) {
        m_dX += ox;
        m_dY += oy;
    } else {
        m_dX = e.m_bFlipX != 0 ? m_dX - ox : m_dX + ox;
        m_dY = e.m_bFlipY != 0 ? m_dY - oy : m_dY + oy;
    }
    ClampShotX();
    ClampY(2);

    ++m_nStep;
    // An entry lasts until the counter exceeds time * sub-steps * 6. For example, with time 2 and
    // one sub-step, the 13th call moves to the next entry.
    if (static_cast<int64_t>(m_nStep) > static_cast<int64_t>(e.m_nTime) * SubSteps() * 6) {
        m_nStep = 0;
        ++m_nSwordEntry;
        if (SwordEntryOf(m_Rec.m_nMoveKind, m_nSwordEntry) == nullptr) return 1;
    }
    return 0;
}

// ------------------------------------------------------------------ blocks

int32_t cShot::HitsBlocks()
{
    // Pass mode 1 goes through every block. Any other value tests cells that are active for the
    // shot's faction.
    if (m_Rec.m_nBlockPass == 1) return 0;
    auto solid = [this](int32_t cx, int32_t cy) {
        BLOCKCELL* lpCell = BlockMap.Find(BlockMap.IndexOf(cx, cy));
        return lpCell != nullptr && lpCell->IsActive(m_nFaction) != 0;
    };
    // Up to 32 pixels wide, only the four corner cells are tested.
    if (m_nHitWidth <= 32) {
        return (solid(m_nCellLeft, m_nCellTop) || solid(m_nCellLeft, m_nCellBottom) ||
                solid(m_nCellRight, m_nCellTop) || solid(m_nCellRight, m_nCellBottom))
                   ? 1
                   : 0;
    }
    // Wider shots are sampled every 32 pixels, with the last sample at w - 1, so no cell in
    // between is skipped. For example, width 80 samples 0, 32, 64 and 79. A height of zero or less
    // is read as 1, so one row is tested.
    const int32_t w = m_nHitWidth, h = m_nHitHeight > 0 ? m_nHitHeight : 1;
    for (int32_t oy = 0;; oy += 32) {
        const bool bLastY = oy >= h - 1;
        if (bLastY) oy = h - 1;
        for (int32_t ox = 0;; ox += 32) {
            const bool bLastX = ox >= w - 1;
            if (bLastX) ox = w - 1;
            if (solid(cBlockMap::CellOf(m_dX + ox), cBlockMap::CellOf(m_dY + oy))) return 1;
            if (bLastX) break;
        }
        if (bLastY) break;
    }
    return 0;
}

// ------------------------------------------------------------------ drawing

void cShot::Draw(DDSURFACEDATA* lpTarget, int32_t bFrozen)
{
    // A hidden record draws nothing for either kind.
    if (m_Rec.m_bHidden != 0) return;
    const int32_t s = m_Rec.m_nSize;
    if (m_bIsShot != 0) {
        // While frozen, the current frame is shown without advancing.
        const int32_t nFrame = bFrozen != 0 ? m_Anime.GetFrame() : m_Anime.Advance();
        // Each graphic is two 16-pixel frames side by side, 30 graphics to a column pair.
        const int32_t g = m_nGraphic < 0 ? 0 : m_nGraphic;
        // For example, graphic 35 on frame 1 gives sx (1 + 2) * 16 = 48 and sy 5 * 16 = 80.
        const int32_t sx = (nFrame + 2 * (g / 30)) * 16;
        const int32_t sy = (g % 30) * 16;
        // The sheet for a shot facing right is the one after kShotSurface.
        const int32_t nSheet = kShotSurface + (m_nDir == 1 ? 1 : 0);
        // Size 1 is a plain copy. Larger sizes stretch the base-size source, and the video stretch
        // setting chooses the variant. Out-of-range indices draw nothing.
        if (s <= 1) {
            const int32_t n = ChooseSheetVariant(nSheet, 0);
            if (n < 0 || n >= SystemSurfaceCount) return;
            DDBlt(lpTarget, m_nLeft, m_nTop, m_nWidth, m_nHeight, &SystemSurfaces[n], sx, sy, 1);
        } else {
            const int32_t n = ChooseSheetVariant(nSheet, SystemIni.DD_VideoStretch != 0 ? 0 : 1);
            if (n < 0 || n >= SystemSurfaceCount) return;
            DDBltStretch(lpTarget, m_nLeft, m_nTop, m_nWidth, m_nHeight, &SystemSurfaces[n], sx, sy, m_nBaseWidth,
                         m_nBaseHeight, 1);
        }
        return;
    }
    const cEdSwordTypeEntry* lpEntry = SwordEntryOf(m_Rec.m_nMoveKind, m_nSwordEntry);
    if (lpEntry == nullptr) return;
    // There are four sword sheets per type. Facing right adds 1, and size above 1 with video
    // stretch off adds 2. For example, type 3 facing right gives sheet 13, or 15 for the second
    // variant.
    const int64_t nBase = static_cast<int64_t>(m_Rec.m_nMoveKind) * 4 + (m_nDir == 1 ? 1 : 0);
    const int64_t nIndex = (s <= 1 || SystemIni.DD_VideoStretch != 0) ? nBase : nBase + 2;
    // The sword sheets may not hold this type (a damaged stage): nothing to draw.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= StageSwordSurfaces.size()) return;
    DDSURFACEDATA* lpSheet = &StageSwordSurfaces[static_cast<size_t>(nIndex)];
    // The source rectangle comes from the current entry, stretched from its unscaled size when the
    // size is above 1.
    if (s <= 1)
        DDBlt(lpTarget, m_nLeft, m_nTop, m_nWidth, m_nHeight, lpSheet, lpEntry->m_nSrcX, lpEntry->m_nSrcY, 1);
    else
        DDBltStretch(lpTarget, m_nLeft, m_nTop, m_nWidth, m_nHeight, lpSheet, lpEntry->m_nSrcX, lpEntry->m_nSrcY,
                     lpEntry->m_nWidth, lpEntry->m_nHeight, 1);
}
