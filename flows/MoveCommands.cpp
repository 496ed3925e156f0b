// The movement commands: straight, walk and turn back, circle, charge, homing, keep inside the
// screen, cancel movement, change facing and jump. Each runs once per sub-step of its time and
// adds its velocity to the object's speeds (or inertia) through ApplyMovement; the first sub-step
// of a run is the one whose started flag or call counter is still 0.
#include <cmath>
#include <cstdint>

#include "data/EdCommand.h"
#include "objects/PlayNumbers.h"
#include "data/EdMove.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "flows/FlowInstance.h"
#include "flows/MoveCommands.h"
#include "objects/CharaBase.h"
#include "objects/Motion.h"
#include "objects/MoveSolve.h"
#include "stage/StageSounds.h"

namespace {

// Clears the screen locks that WorkWarp sets in its screen-coordinate mode, so they do not hold
// the object through the move that follows. The homing, screen-edge and turn commands do not call
// it.
void ClearScreenLocks(cCharaBase* lpObject)
{
    lpObject->m_bLockScreenX = 0;
    lpObject->m_bLockScreenY = 0;
}

// A target that is going away is no longer aimed at.
bool TargetGone(const cCharaBase* lpTarget)
{
    return lpTarget->m_bRemoved != 0 || lpTarget->m_bGone != 0;
}

// Takes the centre from the screen box fields m_nLeft and m_nWidth, not from m_dX. The charge,
// homing and turn commands compare these centres.
double CentreX(const cGameObject& object)
{
    return object.m_nLeft + object.m_nWidth / 2;
}

}  // namespace

void CmdStraightMove(cCharaBase* lpObject, cCommandInstance* lpInst)
{
    const cEdMove* lpMove = MoveOf(lpInst);
    if (lpObject == nullptr || lpMove == nullptr) return;
    const cEdMove& move = *lpMove;
    ClearScreenLocks(lpObject);
    // The velocity is worked out only on the first sub-step and kept in the instance, and later
    // sub-steps reuse it. Mode 1 aims at the target offset, a non-zero angle takes the timed
    // direction, and otherwise the plain direction choice decides.
    if (lpInst->m_bStarted == 0) {
        lpInst->m_bStarted = 1;
        lpObject->GetMoveAngle(lpInst);
        if (move.m_nMode == 1) {
            lpObject->GetMoveTargetOffset(lpInst);
            lpObject->SetupMoveHelper(lpInst->m_dVelX, lpInst->m_dVelY, lpInst->m_nFaceRequest, lpInst->m_dSpeed,
                                      lpInst->m_nTargetX, lpInst->m_nTargetY, move, lpInst->m_nRemaining);
        } else if (lpInst->m_nAngle != 0) {
            lpObject->SpeedFromDirectionTimed(lpInst->m_dVelX, lpInst->m_dVelY, lpInst->m_nFaceRequest,
                                              lpInst->m_dSpeed, lpInst->m_nDirChoice, lpInst->m_nAngle);
        } else {
            lpObject->SpeedFromDirection(lpInst->m_dVelX, lpInst->m_dVelY, lpInst->m_nFaceRequest, lpInst->m_dSpeed,
                                         lpInst->m_nDirChoice);
        }
        // A walker never takes a vertical part from this command.
        if (lpObject->m_bFlying == 0) lpInst->m_dVelY = 0.0;
    } else {
        // Zeroed again on each later sub-step, so an object that stops flying during the run drops
        // the stored vertical part.
        if (lpObject->m_bFlying == 0) lpInst->m_dVelY = 0.0;
        // The whole velocity is reversed only when the definition's fixed-direction value is
        // exactly 1 and the facing changed since the last sub-step. m_nLastDir, written after the
        // move, holds that last facing.
        if (move.m_bReverseOnTurn != 0 && lpObject->m_Def.m_bFixedDir == 1 && lpObject->m_nDir != lpInst->m_nLastDir) {
            lpInst->m_dVelX = -lpInst->m_dVelX;
            lpInst->m_dVelY = -lpInst->m_dVelY;
        }
    }
    lpObject->ApplyMovement(lpInst->m_dVelX, lpInst->m_dVelY, lpInst->m_nFaceRequest, lpInst, move, 0);
    lpInst->m_nLastDir = lpObject->m_nDir;
}

void CmdGroundTurnMove(cCharaBase* lpObject, cCommandInstance* lpInst)
{
    const cEdMove* lpMove = MoveOf(lpInst);
    // Flying objects are left alone. For walkers the velocity is set up again on every sub-step
    // from the current facing.
    if (lpObject == nullptr || lpMove == nullptr || lpObject->m_bFlying != 0) return;
    ClearScreenLocks(lpObject);
    if (lpObject->m_dForceX != 0.0 || lpObject->m_dForceY != 0.0) {
        // Knocked about: keep walking the way it faces, no turn.
        lpObject->ApplyMovement(lpObject->FacingSign() * lpInst->m_dSpeed, 0.0, 0, lpInst, *lpMove, 1);
        return;
    }
    lpObject->SetupFacingSpeed(lpInst, *lpMove);
    lpObject->ApplyMovement(lpInst->m_dVelX, lpInst->m_dVelY, lpInst->m_nFaceRequest, lpInst, *lpMove, 1);
}

void CmdCircleMove(cCharaBase* lpObject, cCommandInstance* lpInst)
{
    const cEdMove* lpMove = MoveOf(lpInst);
    // A radius of 0 stops the command before any set-up. On the first sub-step both phases start
    // from the instance's start phase.
    if (lpObject == nullptr || lpMove == nullptr || lpInst->m_nRadius == 0) return;
    const cEdMove& move = *lpMove;
    ClearScreenLocks(lpObject);
    if (lpInst->m_bStarted == 0) {
        lpInst->m_bStarted = 1;
        lpInst->m_dPhase1 = lpInst->m_nStartPhase;
        lpInst->m_dPhase2 = lpInst->m_nStartPhase;
    }
    // Direction choice 2 follows the facing and choice 3 opposes it: with m_nDir 1, choice 2 gives
    // rotation 1 and choice 3 gives 0. Rotation 1 offsets the vertical phase by 90 degrees, and
    // rotation 0 by 270.
    int32_t nRotation = lpInst->m_nDirChoice;
    if (nRotation == 2) nRotation = lpObject->m_nDir == 1 ? 1 : 0;
    else if (nRotation == 3) nRotation = lpObject->m_nDir == 1 ? 0 : 1;
    const double v = lpInst->m_dSpeed;
    // The step handed to CircleStep is the speed times the sub-step count. Its result is negated
    // and scaled by the speed once more. A walker, or a fixed axis, gets 0 on that axis.
    const double dStep = SubSteps() * v;
    const double r = lpInst->m_nRadius;
    double vx = 0.0, vy = 0.0;
    if (move.m_bFixX == 0) vx = -(CircleStep(r, 1.0, lpInst->m_dPhase1, dStep, 0.0)) * v;
    if (lpObject->m_bFlying != 0 && move.m_bFixY == 0)
        vy = -(CircleStep(r, 1.0, lpInst->m_dPhase2, dStep, nRotation == 1 ? 90.0 : 270.0)) * v;
    lpInst->m_dVelX = vx;
    lpInst->m_dVelY = vy;
    lpObject->ApplyMovement(vx, vy, 0, lpInst, move, 0);
}

void CmdChargeMove(cCharaBase* lpObject, cCommandInstance* lpInst)
{
    const cEdMove* lpMove = MoveOf(lpInst);
    if (lpObject == nullptr || lpMove == nullptr) return;
    const cEdMove& move = *lpMove;
    ClearScreenLocks(lpObject);
    if (lpInst->m_bStarted == 0) {
        lpInst->m_bStarted = 1;
        lpObject->GetMoveAngle(lpInst);
        lpObject->GetMoveTargetOffset(lpInst);
        cCharaBase* lpTarget = lpObject->m_lpTarget;
        // With no target the velocity is zeroed and this sub-step does not move. m_bStarted is
        // already 1, so later sub-steps apply that zero velocity.
        if (lpTarget == nullptr) {
            lpInst->m_dVelX = 0.0;
            lpInst->m_dVelY = 0.0;
            lpInst->m_nFaceRequest = 0;
            return;
        }
        if (TargetGone(lpTarget)) return;
        // A flyer solves toward the target's move point. A walker steers only across, toward the
        // target's centre plus the X offset.
        if (lpObject->m_bFlying != 0) {
            double gx = 0.0, gy = 0.0;
            lpTarget->GetMoveTargetPoint(gx, gy, lpInst);
            lpObject->SolveMovement(lpInst, move, lpTarget, gx, gy);
        } else if (move.m_bFixX != 0) {
            // A walker that may not move across aims nowhere; an angle still sends it off.
            lpInst->m_dVelX = 0.0;
            lpInst->m_dVelY = 0.0;
            lpInst->m_nFaceRequest = 0;
        } else {
            StepTowardX(lpInst->m_dVelX, lpInst->m_dVelY, lpInst->m_nFaceRequest, lpTarget, CentreX(*lpObject),
                        CentreX(*lpTarget) + lpInst->m_nTargetX, lpInst->m_dSpeed, lpObject->m_bScreenFixed, 0);
        }
        if (lpInst->m_nAngle != 0) {
            const double v = lpInst->m_dSpeed;
            const double vx0 = lpInst->m_dVelX, vy0 = lpInst->m_dVelY;
            double h = 0.0;
            // The angle turns the aimed heading. In mode 0 the heading is atan2(vy, vx) in degrees
            // plus 180, truncated: an aim of (3, 0) gives 180, and an angle of 10 gives t = 190
            // degrees. So vx = -v cos t ≈ 0.985 v, and a flyer's vy = -v sin t ≈ 0.174 v. The
            // other mode measures from the Y axis, adds 90 and does not negate the cosine. The
            // speed used is v, not the aimed length.
            if (g_System.ChargeAngle() == 0)
                h = static_cast<int16_t>(TruncToInt32(std::atan2(vy0, vx0) * 57.29577951308232)) + 180;
            else
                h = static_cast<int16_t>(TruncToInt32(std::atan2(vx0, vy0) * 57.29577951308232)) + 90;
            const double t = (h + lpInst->m_nAngle) * 0.017453292519943295;
            lpInst->m_dVelX = g_System.ChargeAngle() == 0 ? -v * std::cos(t) : v * std::cos(t);
            if (lpObject->m_bFlying != 0) lpInst->m_dVelY = -v * std::sin(t);
        }
    }
    if (lpObject->m_bFlying == 0) lpInst->m_dVelY = 0.0;
    lpObject->ApplyMovement(lpInst->m_dVelX, lpInst->m_dVelY, lpInst->m_nFaceRequest, lpInst, move, 0);
}

void CmdHomingMove(cCharaBase* lpObject, cCommandInstance* lpInst)
{
    const cEdMove* lpMove = MoveOf(lpInst);
    if (lpObject == nullptr || lpMove == nullptr) return;
    const cEdMove& move = *lpMove;
    cCharaBase* lpTarget = lpObject->m_lpTarget;
    // With no live target nothing moves and m_nCalls is not advanced, so the count resumes where
    // it stopped.
    if (lpTarget == nullptr || TargetGone(lpTarget)) return;
    const bool bFirst = lpInst->m_bStarted == 0;
    if (bFirst) {
        lpInst->m_bStarted = 1;
        lpObject->GetMoveTargetOffset(lpInst);
    }
    // m_nRadius is the delay d in sub-steps. With d ≤ 0 the aim follows the target's current point
    // on every sub-step. Otherwise the first sub-step aims at the current point and stores it.
    // After that, each call whose count is a multiple of d aims at the stored point and stores the
    // new one; with d = 3, counts 3, 6 and 9 re-aim. In between, the last velocity is kept.
    const int32_t d = lpInst->m_nRadius;
    std::list<cCommandInstance::TargetPoint>& points = lpInst->m_lTargetPoints;

    if (lpObject->m_bFlying != 0) {
        cCommandInstance::TargetPoint p;
        lpTarget->GetMoveTargetPoint(p.m_dX, p.m_dY, lpInst);
        if (d <= 0) {
            lpObject->SolveMovement(lpInst, move, lpTarget, p.m_dX, p.m_dY);
        } else if (bFirst) {
            points.clear();
            points.push_back(p);
            lpObject->SolveMovement(lpInst, move, lpTarget, p.m_dX, p.m_dY);
        } else if (lpInst->m_nCalls % d == 0) {
            // Aim at the point remembered d sub-steps ago and remember this one in its place.
            if (points.empty()) {
                points.push_back(p);
            } else {
                const cCommandInstance::TargetPoint old = points.front();
                lpObject->SolveMovement(lpInst, move, lpTarget, old.m_dX, old.m_dY);
                points.front() = p;
            }
        }
    } else {
        // A walker barred from moving across returns before moving and before counting.
        if (move.m_bFixX != 0) return;
        lpInst->m_dVelY = 0.0;
        cCommandInstance::TargetPoint p;
        p.m_dX = CentreX(*lpTarget) + lpInst->m_nTargetX;
        if (d <= 0) {
            lpObject->SolveMovementX(lpInst, move, lpTarget, p.m_dX);
        } else if (bFirst) {
            points.clear();
            points.push_back(p);
            lpObject->SolveMovementX(lpInst, move, lpTarget, p.m_dX);
        } else if (lpInst->m_nCalls % d == 0) {
            if (points.empty()) {
                points.push_back(p);
            } else {
                lpObject->SolveMovementX(lpInst, move, lpTarget, points.front().m_dX);
                points.front() = p;
            }
        }
    }
    lpObject->ApplyMovement(lpInst->m_dVelX, lpInst->m_dVelY, lpInst->m_nFaceRequest, lpInst, move, 0);
    ++lpInst->m_nCalls;
}

void CmdScreenEdgeMove(cCharaBase* lpObject, cCommandInstance* lpInst)
{
    const cEdMove* lpMove = MoveOf(lpInst);
    if (lpObject == nullptr || lpMove == nullptr) return;
    lpObject->SetupDirectionMove(lpInst, *lpMove);
    if (lpObject->m_bFlying == 0) lpInst->m_dVelY = 0.0;
    // SetupDirectionMove rebuilds the velocity on every sub-step, and it is applied with no facing
    // request.
    lpObject->ApplyMovement(lpInst->m_dVelX, lpInst->m_dVelY, 0, lpInst, *lpMove, 0);
    ++lpInst->m_nCalls;
}

void CmdStopMovement(cCharaBase* lpObject, cCommandInstance* lpInst)
{
    (void)lpInst;
    if (lpObject == nullptr) return;
    // Speed, acceleration and force go to 0 on both axes, the locks are cleared and gravity hold
    // is set. The instance is not used.
    lpObject->m_dSpeedX = lpObject->m_dSpeedY = 0.0;
    lpObject->m_dAccelX = lpObject->m_dAccelY = 0.0;
    lpObject->m_dForceX = lpObject->m_dForceY = 0.0;
    ClearScreenLocks(lpObject);
    lpObject->m_bGravityHold = 1;
}

void CmdTurn(cCharaBase* lpObject, cCommandInstance* lpInst)
{
    if (lpObject == nullptr || lpInst == nullptr || lpObject->m_Def.m_bFixedDir == 0) return;
    // Acts only on calls 0, 6·SubSteps(), 12·SubSteps() and so on; with 4 sub-steps that is every
    // 24th call, and the sound plays on each of them. Objects whose fixed-direction value is 0
    // never turn and are not counted.
    const int32_t nPeriod = 6 * SubSteps();
    if (lpInst->m_nCalls % nPeriod == 0) {
        if (lpInst->m_lpCmd != nullptr) PlayProjectSound(lpInst->m_lpCmd->m_nSound);
        const int32_t nChoice = lpInst->m_lpCmd != nullptr ? lpInst->m_lpCmd->Param(0) : 0;
        switch (nChoice) {
        case 0: lpObject->m_nDir = 0; break;
        case 1: lpObject->m_nDir = 1; break;
        case 2:
        case 3: {
            const cCharaBase* lpTarget = lpObject->m_lpTarget;
            // No target yet: try again, sound included, on the next sub-step.
            if (lpTarget == nullptr) return;
            // Choice 2 gives m_nDir 1 exactly when the target's centre lies at a larger x, and
            // choice 3 the reverse. Equal centres give 0 for choice 2 and 1 for choice 3.
            const bool bRight = CentreX(*lpTarget) > CentreX(*lpObject);
            lpObject->m_nDir = (bRight == (nChoice == 2)) ? 1 : 0;
            break;
        }
        case 4:
        case 5: {
            const int32_t nSide = lpObject->m_nLastWallSide;
            // Choice 4 takes the side of the last wall hit, and choice 5 the other side. A side
            // other than 0 or 1 leaves the facing.
            if (nSide == 0 || nSide == 1) lpObject->m_nDir = nChoice == 4 ? nSide : 1 - nSide;
            break;
        }
        default: break;
        }
    }
    ++lpInst->m_nCalls;
}

void CmdJump(cCharaBase* lpObject, cCommandInstance* lpInst)
{
    if (lpObject == nullptr || lpInst == nullptr) return;
    ClearScreenLocks(lpObject);
    // UpdateJump reads the instance before its counter is advanced.
    lpObject->UpdateJump(lpInst);
    ++lpInst->m_nCalls;
}
