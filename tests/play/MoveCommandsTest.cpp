// The movement commands (kinds 2 to 10) and the warp, target, status-flag, vanish and take-item
// commands, run on a hand-built computer character.
#include <gtest/gtest.h>

#include <cmath>

#include "data/EdPalette.h"
#include "data/EdStage.h"
#include "flows/MoveCommands.h"
#include "flows/ObjectCommands.h"
#include "objects/MoveSolve.h"
#include "objects/ObjectLinks.h"
#include "objects/Shot.h"
#include "objects/ShotLaunch.h"
#include "tests/play/LaunchTestSupport.h"

namespace {

// Every character starts out flying, so straight moves may take vertical speed. Tests that need a
// walker clear m_bFlying themselves.
class MoveCommandsTest : public cLaunchFixture {
public:
    void SetUp() override
    {
        cLaunchFixture::SetUp();
        m_Chara.m_bFlying = 1;
    }
    // A movement command prepared with a speed per sub-step.
    static void Prepare(Command& cmd, double dSpeed, int32_t nChoice = 0)
    {
        cmd.Move().m_bNoWalkAnime = 1;
        cmd.m_Inst.m_dSpeed = dSpeed;
        cmd.m_Inst.m_nDirChoice = nChoice;
        cmd.m_Inst.m_nRemaining = 30;
    }
};

TEST_F(MoveCommandsTest, StraightMoveByInputDirectionFollowsTheInputAtItsStartOnly)
{
    cFlowInstance flow;
    // Choice 12 takes its direction from the current flow's start direction: 2 means right, which
    // sets facing 1.
    flow.m_nStartDir = 2;   // right
    m_State.m_lpCurFlow = &flow;
    Command cmd(2, false);
    Prepare(cmd, 2.0, 12);
    CmdStraightMove(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedX, 2.0);
    EXPECT_EQ(m_Chara.m_nDir, 1);
    // Changing the flow's direction afterwards has no effect. The second call adds another 2 in
    // the original direction, giving 4, because the direction is taken at the start only.
    flow.m_nStartDir = 1;   // left now
    CmdStraightMove(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedX, 4.0);
    // The flow is a local variable, so the pointer to it is cleared before it goes out of scope.
    m_State.m_lpCurFlow = nullptr;
}

TEST_F(MoveCommandsTest, StraightMoveReversesOnATurnUnderFixedFacing)
{
    // With fixed facing 0, choice 2 gives −1. After something else turns the character to facing
    // 1, the next call adds +1, so the running speed returns to 0.
    m_Chara.m_Def.m_bFixedDir = 1;
    m_Chara.m_nDir = 0;
    Command cmd(2, false);
    Prepare(cmd, 1.0, 2);
    CmdStraightMove(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedX, -1.0);
    m_Chara.m_nDir = 1;   // turned by something else
    CmdStraightMove(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedX, 0.0);
    // A walker never gets a vertical speed, even from an upward choice.
    m_Chara.m_bFlying = 0;
    Command up(2, false);
    Prepare(up, 1.0, 6);
    CmdStraightMove(&m_Chara, &up.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedY, 0.0);
}

TEST_F(MoveCommandsTest, ChargeWithoutTargetStaysStillAndDoesNotTurn)
{
    m_Chara.m_nDir = 1;
    Command cmd(5, false);
    Prepare(cmd, 3.0);
    // Without a target, ten charge calls change neither the speed nor the facing.
    for (int32_t i = 0; i < 10; ++i) CmdChargeMove(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedX, 0.0);
    EXPECT_EQ(m_Chara.m_dSpeedY, 0.0);
    EXPECT_EQ(m_Chara.m_nDir, 1);
}

TEST_F(MoveCommandsTest, ChargeAimsOnceAndKeepsItsVelocity)
{
    cChara target;
    // The target is placed straight below the character, so the first call gives a downward speed
    // of 3.
    PrepareChara(target, 100, 400);
    m_Chara.m_lpTarget = &target;
    Command cmd(5, false);
    Prepare(cmd, 3.0);
    CmdChargeMove(&m_Chara, &cmd.m_Inst);
    EXPECT_NEAR(m_Chara.m_dSpeedY, 3.0, 1e-12);
    // The charge aims only once. Moving the target does not change the aim, and the second call
    // adds another 3 downward, for 6 in all.
    SetScreenRect(target, 400, 100);   // the target moves away: the charge goes on as aimed
    CmdChargeMove(&m_Chara, &cmd.m_Inst);
    EXPECT_NEAR(m_Chara.m_dSpeedX, 0.0, 1e-12);
    EXPECT_NEAR(m_Chara.m_dSpeedY, 6.0, 1e-12);
    // target is a local variable, so the character's pointer to it is cleared before the test
    // ends.
    m_Chara.m_lpTarget = nullptr;
}

TEST_F(MoveCommandsTest, ChargeAngleTurnsTheAimedVelocity)
{
    cChara target;
    PrepareChara(target, 300, 100);   // straight to the right
    m_Chara.m_lpTarget = &target;
    Command cmd(5, false);
    Prepare(cmd, 2.0);
    // The turned velocity is stored in the instance as m_dVelX and m_dVelY: 180 + 90 = 270, which
    // points down at speed 2.
    cmd.Move().m_nAngle = 90;
    cmd.Move().m_bMirrorAngle = 0;
    CmdChargeMove(&m_Chara, &cmd.m_Inst);
    // Right is 180 in the flight convention; 90 more flies down.
    EXPECT_NEAR(cmd.m_Inst.m_dVelX, 0.0, 1e-12);
    EXPECT_NEAR(cmd.m_Inst.m_dVelY, 2.0, 1e-12);

    m_Chara.m_lpTarget = nullptr;
}

// A walker that may not move across aims nowhere: without an angle it stands still, with one it
// sets off along the angle turned from no direction at all, in either convention of the switch.
TEST_F(MoveCommandsTest, ChargeOfAWalkerFixedAcrossGoesOnlyByItsAngle)
{
    cChara target;
    PrepareChara(target, 300, 100);
    m_Chara.m_lpTarget = &target;
    m_Chara.m_bFlying = 0;
    const double r = std::sqrt(2.0);
    const struct {
        int32_t bSwitch, nAngle;
        double dVelX;
    } cases[] = {{0, 0, 0.0}, {0, 45, r}, {1, 45, -r}, {0, 180, -2.0}, {1, 90, -2.0}};
    for (const auto& c : cases) {
        g_System.m_bLegacy728 = c.bSwitch;
        // The speeds are reset for each case, so each expectation covers only that case's two
        // calls.
        m_Chara.m_dSpeedX = m_Chara.m_dSpeedY = 0.0;
        Command fixed(5, false);
        Prepare(fixed, 2.0);
        fixed.Move().m_nAngle = static_cast<int16_t>(c.nAngle);
        fixed.Move().m_bMirrorAngle = 0;
        fixed.Move().m_bFixX = 1;
        CmdChargeMove(&m_Chara, &fixed.m_Inst);
        CmdChargeMove(&m_Chara, &fixed.m_Inst);
        EXPECT_NEAR(m_Chara.m_dSpeedX, 2 * c.dVelX, 1e-12) << c.bSwitch << " " << c.nAngle;
        EXPECT_EQ(m_Chara.m_dSpeedY, 0.0) << c.bSwitch << " " << c.nAngle;
    }
    m_Chara.m_lpTarget = nullptr;
}

TEST_F(MoveCommandsTest, HomingWithoutDelayReAimsEverySubStep)
{
    cChara target;
    PrepareChara(target, 300, 100);
    m_Chara.m_lpTarget = &target;
    Command cmd(6, false);
    Prepare(cmd, 2.0);
    // Radius 0 means no delay, so each call aims again: first at the target to the right, (2, 0),
    // then at it below, (0, 2).
    CmdHomingMove(&m_Chara, &cmd.m_Inst);
    EXPECT_DOUBLE_EQ(cmd.m_Inst.m_dVelX, 2.0);
    EXPECT_DOUBLE_EQ(cmd.m_Inst.m_dVelY, 0.0);
    SetScreenRect(target, 100, 300);
    CmdHomingMove(&m_Chara, &cmd.m_Inst);
    EXPECT_NEAR(cmd.m_Inst.m_dVelX, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(cmd.m_Inst.m_dVelY, 2.0);
    m_Chara.m_lpTarget = nullptr;
}

TEST_F(MoveCommandsTest, HomingWithDelayFollowsTheTargetsPathLate)
{
    cChara target;
    PrepareChara(target, 300, 100);   // right of the character
    m_Chara.m_lpTarget = &target;
    Command cmd(6, false);
    Prepare(cmd, 2.0);
    // m_nRadius = 2 makes the character aim at where the target was two re-aims earlier. Only the
    // fifth call turns it downward, and at most one point stays remembered.
    cmd.m_Inst.m_nRadius = 2;
    CmdHomingMove(&m_Chara, &cmd.m_Inst);   // aims at once
    EXPECT_DOUBLE_EQ(cmd.m_Inst.m_dVelX, 2.0);
    SetScreenRect(target, 100, 300);        // now below
    CmdHomingMove(&m_Chara, &cmd.m_Inst);   // between re-aims
    EXPECT_DOUBLE_EQ(cmd.m_Inst.m_dVelX, 2.0);
    CmdHomingMove(&m_Chara, &cmd.m_Inst);   // re-aims at the point of two sub-steps ago
    EXPECT_DOUBLE_EQ(cmd.m_Inst.m_dVelX, 2.0);
    EXPECT_DOUBLE_EQ(cmd.m_Inst.m_dVelY, 0.0);
    CmdHomingMove(&m_Chara, &cmd.m_Inst);
    CmdHomingMove(&m_Chara, &cmd.m_Inst);   // and then at the one it remembered
    EXPECT_NEAR(cmd.m_Inst.m_dVelX, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(cmd.m_Inst.m_dVelY, 2.0);
    EXPECT_LE(cmd.m_Inst.m_lTargetPoints.size(), 1u);
    m_Chara.m_lpTarget = nullptr;
}

TEST_F(MoveCommandsTest, WalkingHomingStepsAcrossOnlyAndNotWhenAcrossIsFixed)
{
    cChara target;
    PrepareChara(target, 20, 300);   // left and below
    m_Chara.m_lpTarget = &target;
    m_Chara.m_bFlying = 0;
    Command cmd(6, false);
    Prepare(cmd, 2.0);
    // A walker steps only across: it moves −2 toward the target on the left, and the call is
    // counted.
    CmdHomingMove(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedX, -2.0);
    EXPECT_EQ(m_Chara.m_dSpeedY, 0.0);
    EXPECT_EQ(cmd.m_Inst.m_nCalls, 1);

    Command fixed(6, false);
    Prepare(fixed, 2.0);
    // With across fixed, the walker moves nowhere. Its speed stays at −2 from before, and m_nCalls
    // stays 0, so the call is not counted.
    fixed.Move().m_bFixX = 1;
    CmdHomingMove(&m_Chara, &fixed.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedX, -2.0);
    EXPECT_EQ(fixed.m_Inst.m_nCalls, 0);
    m_Chara.m_lpTarget = nullptr;
}

TEST_F(MoveCommandsTest, HomingOnATargetBeingRemovedDoesNothing)
{
    cChara target;
    PrepareChara(target, 300, 100);
    // A target marked removed is ignored: there is no speed and the command is not started.
    target.m_bRemoved = 1;
    m_Chara.m_lpTarget = &target;
    Command cmd(6, false);
    Prepare(cmd, 2.0);
    CmdHomingMove(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedX, 0.0);
    EXPECT_EQ(cmd.m_Inst.m_bStarted, 0);
    m_Chara.m_lpTarget = nullptr;
}

TEST_F(MoveCommandsTest, CircleWithRadiusZeroDoesNothing)
{
    Command cmd(4, false);
    Prepare(cmd, 5.0);
    // With radius 0, twenty calls neither move the character nor start the command.
    for (int32_t i = 0; i < 20; ++i) CmdCircleMove(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedX, 0.0);
    EXPECT_EQ(m_Chara.m_dSpeedY, 0.0);
    EXPECT_EQ(cmd.m_Inst.m_bStarted, 0);
}

TEST_F(MoveCommandsTest, CircleComesBackToItsStartAfterAFullTurn)
{
    Command cmd(4, false);
    cmd.Move().m_nRadius = 4;
    cmd.Move().m_nDistance = 360;
    cmd.m_Inst.m_nInitialCount = 90;
    // PrepareCircle sets the instance up from the radius, distance and count of 90 steps before
    // any step runs.
    PrepareCircle(&m_Chara, &cmd.m_Inst);
    cmd.Move().m_bNoWalkAnime = 1;
    double x = 0, y = 0, dMax = 0;
    for (int32_t i = 0; i < 90; ++i) {
        // Speeds are cleared before each step, so each step's speed is its own displacement, and
        // summing them traces the path. Radius 4 gives the circle of radius 64 checked below.
        m_Chara.m_dSpeedX = m_Chara.m_dSpeedY = 0.0;
        CmdCircleMove(&m_Chara, &cmd.m_Inst);
        x += m_Chara.m_dSpeedX;
        y += m_Chara.m_dSpeedY;
        dMax = std::fmax(dMax, std::hypot(x, y));
    }
    EXPECT_NEAR(x, 0.0, 0.5);
    EXPECT_NEAR(y, 0.0, 0.5);
    EXPECT_NEAR(dMax, 128.0, 2.0);   // across the circle of radius 64
}

TEST_F(MoveCommandsTest, TurnActsOnlyUnderFixedFacing)
{
    Command cmd(9, false);
    // Without fixed facing, the turn leaves the facing unchanged.
    cmd.m_Cmd.m_vParam = {1};
    m_Chara.m_Def.m_bFixedDir = 0;
    m_Chara.m_nDir = 0;
    CmdTurn(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_nDir, 0);

    m_Chara.m_Def.m_bFixedDir = 1;
    struct Case {
        int32_t nChoice, nWallSide, nDirBefore, nExpected;
    } cases[] = {{0, 0, 1, 0}, {1, 0, 0, 1}, {4, 1, 0, 1}, {5, 1, 1, 0}, {4, -1, 1, 1}, {5, 0, 0, 1}};
    for (const Case& c : cases) {
        Command turn(9, false);
        turn.m_Cmd.m_vParam = {c.nChoice};
        m_Chara.m_nLastWallSide = c.nWallSide;
        m_Chara.m_nDir = c.nDirBefore;
        CmdTurn(&m_Chara, &turn.m_Inst);
        EXPECT_EQ(m_Chara.m_nDir, c.nExpected) << c.nChoice << " " << c.nWallSide;
    }
}

TEST_F(MoveCommandsTest, TurnTowardTheTargetWaitsForOne)
{
    m_Chara.m_Def.m_bFixedDir = 1;
    m_Chara.m_nDir = 1;
    Command cmd(9, false);
    cmd.m_Cmd.m_vParam = {2};
    // Choice 2 without a target leaves m_nCalls at 0, so the command tries again on the next
    // sub-step.
    CmdTurn(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(cmd.m_Inst.m_nCalls, 0);   // tries again next sub-step
    cChara target;
    PrepareChara(target, 20, 100);
    m_Chara.m_lpTarget = &target;
    // The target lies to the left, so the character turns to face 0 and the call is counted.
    CmdTurn(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_nDir, 0);
    EXPECT_EQ(cmd.m_Inst.m_nCalls, 1);
    // Between periods nothing changes; the next tenth of a second turns away (choice 3).
    cmd.m_Cmd.m_vParam = {3};
    // With choice 3, the next four calls keep facing 0, and the turn away to 1 appears by the
    // sixth call.
    for (int32_t i = 0; i < 4; ++i) CmdTurn(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_nDir, 0);
    CmdTurn(&m_Chara, &cmd.m_Inst);
    CmdTurn(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_nDir, 1);
    m_Chara.m_lpTarget = nullptr;
}

TEST_F(MoveCommandsTest, StopMovementHoldsTheObjectStill)
{
    m_Chara.m_dSpeedX = 3;
    m_Chara.m_dAccelY = 1;
    m_Chara.m_dForceX = 2;
    m_Chara.m_bLockScreenX = 1;
    Command cmd(8, false);
    // Besides zeroing speed, acceleration and force, the stop releases the screen lock and sets
    // m_bGravityHold.
    CmdStopMovement(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedX, 0.0);
    EXPECT_EQ(m_Chara.m_dAccelY, 0.0);
    EXPECT_EQ(m_Chara.m_dForceX, 0.0);
    EXPECT_EQ(m_Chara.m_bLockScreenX, 0);
    EXPECT_EQ(m_Chara.m_bGravityHold, 1);
}

TEST_F(MoveCommandsTest, GroundWalkTurnsBackWhenBumpedAndNotWhileFlying)
{
    Command cmd(3, false);
    Prepare(cmd, 1.5);
    // While flying, the ground walk sets no speed.
    CmdGroundTurnMove(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedX, 0.0);   // flying: nothing

    m_Chara.m_bFlying = 0;
    m_Chara.m_nDir = 1;
    // Fixed facing does not stop this walk from turning.
    m_Chara.m_Def.m_bFixedDir = 1;       // the walk turns even so
    CmdGroundTurnMove(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedX, 1.5);
    m_Chara.m_bBumped = 1;
    // After a bump, the walker faces 0 and has speed 0. The bump flag is cleared, so it does not
    // count again on the next call.
    CmdGroundTurnMove(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_nDir, 0);
    EXPECT_EQ(m_Chara.m_dSpeedX, 0.0);
    EXPECT_EQ(m_Chara.m_bBumped, 0);
    // Knocked about: it keeps walking the way it faces.
    m_Chara.m_dForceX = 1.0;
    CmdGroundTurnMove(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Chara.m_dSpeedX, -1.5);
}

TEST_F(MoveCommandsTest, ScreenEdgeMoveBringsObjectsBackFromTheEdges)
{
    struct Case {
        int32_t nChoice, nLeft, nTop;
        double vx, vy;
    } cases[] = {{2, 620, 100, -2, 0}, {2, 600, 100, 0, 0}, {3, -10, 100, 2, 0}, {6, 100, 460, 0, -2},
                 {7, 100, -20, 0, 2}, {9, 620, -20, -2, 2}};
    for (const Case& c : cases) {
        // A fresh character for each case means the speeds start at 0.
        cChara chara;
        PrepareChara(chara, c.nLeft, c.nTop);
        chara.m_bFlying = 1;
        Command cmd(7, false);
        Prepare(cmd, 2.0);
        cmd.Move().m_nDirection = static_cast<int8_t>(c.nChoice);
        CmdScreenEdgeMove(&chara, &cmd.m_Inst);
        EXPECT_EQ(chara.m_dSpeedX, c.vx) << c.nChoice << " " << c.nLeft;
        EXPECT_EQ(chara.m_dSpeedY, c.vy) << c.nChoice << " " << c.nTop;
    }
}

// ------------------------------------------------------------------ warp, target, flags, vanish

// The walker keeps itself inside the map after each move, as a computer character does.
TEST_F(MoveCommandsTest, WarpIntoTheStageMovesAndOutOfItStaysPut)
{
    cCoreTestChara walker;
    // PrepareChara at screen 100 puts the walker at stage 420, so the stage position is the screen
    // position plus 320 on this view. A warp of distance 2 in direction 3 lands at 452 and clears
    // the vertical speed.
    PrepareChara(walker, 100, 100);
    Command cmd(20, false);
    cmd.Move().m_nMode = 0;
    cmd.Move().m_nDirection = 3;
    cmd.Move().m_nDistance = 2;
    walker.m_bFlying = 0;
    walker.m_dSpeedY = 4.0;
    CmdWarp(&walker, &cmd.m_Inst);
    EXPECT_EQ(walker.m_dX, 420.0 + 32);
    EXPECT_EQ(walker.m_dSpeedY, 0.0);

    walker.m_dSpeedY = 4.0;
    // Distance 100 would leave the stage, so the walker stays at x = 452 with right edge 483, and
    // its vertical speed of 4 is kept.
    cmd.Move().m_nDistance = 100;
    CmdWarp(&walker, &cmd.m_Inst);
    EXPECT_EQ(walker.m_dX, 452.0);
    EXPECT_EQ(walker.m_dRight, 483.0);
    EXPECT_EQ(walker.m_dSpeedY, 4.0);
}

TEST_F(MoveCommandsTest, WarpFromTheTargetNeedsOne)
{
    cCoreTestChara walker;
    PrepareChara(walker, 100, 100);
    Command cmd(20, false);
    cmd.Move().m_nMode = 1;
    cmd.Move().m_nDistance = 2;
    // Mode 1 with no target leaves the walker at (420, 420).
    CmdWarp(&walker, &cmd.m_Inst);
    EXPECT_EQ(walker.m_dX, 420.0);
    EXPECT_EQ(walker.m_dY, 420.0);

    cChara target;
    PrepareChara(target, 200, 150);
    target.m_nDir = 1;   // its front is to the right
    walker.m_lpTarget = &target;
    // The target stands at stage (520, 470). Its front faces right, so the walker lands 32 to the
    // right of it.
    CmdWarp(&walker, &cmd.m_Inst);
    EXPECT_EQ(walker.m_dX, 520.0 + 32);
    EXPECT_EQ(walker.m_dY, 470.0);
    walker.m_lpTarget = nullptr;
}

TEST_F(MoveCommandsTest, WarpToScreenCoordinatesLocksTheScreenPosition)
{
    cCoreTestChara walker;
    PrepareChara(walker, 100, 100);
    Command cmd(20, false);
    cmd.Move().m_nMode = 2;
    cmd.Move().m_nCoordMode = 2;
    cmd.Move().m_nTargetXBlocks = 5;
    cmd.Move().m_nTargetYBlocks = 3;
    // Mode 2 with coordinate mode 2 counts 32-pixel blocks on the screen: 5 × 32 = 160 and 3 × 32
    // = 96. It also locks the walker to that screen position, which is stage (480, 416).
    CmdWarp(&walker, &cmd.m_Inst);
    EXPECT_EQ(walker.m_dX, 320.0 + 160);
    EXPECT_EQ(walker.m_dY, 320.0 + 96);
    EXPECT_EQ(walker.m_bLockScreenX, 1);
    EXPECT_EQ(walker.m_nLockScreenX, 160);
    EXPECT_EQ(walker.m_nLockScreenY, 96);
}

class ObjectCommandsTest : public cLaunchFixture {
public:
    void SetUp() override
    {
        cLaunchFixture::SetUp();
        // The three other characters stand at screen x 200, 300 and 400 at y 100, with keys 10 to
        // 12, all in faction list 3.
        for (int32_t i = 0; i < 3; ++i) {
            PrepareChara(m_Others[i], 200 + 100 * i, 100);
            m_Others[i].m_nKey = 10 + i;
            m_State.m_vFactionCharas[3].PushBack(&m_Others[i]);
        }
        m_Chara.m_nKey = 1;
    }
    void TearDown() override
    {
        // Links are dropped in TearDown so that no target or targeted-by entry still points at
        // these fixture members.
        for (cChara& c : m_Others) c.DropLinks();
        m_Chara.DropLinks();
        cLaunchFixture::TearDown();
    }
    // Builds command kind 21 with 15 parameters, padding the missing ones with 0.
    static Command Target(std::vector<int32_t> vParams)
    {
        Command cmd(21, false);
        vParams.resize(15, 0);
        cmd.m_Cmd.m_vParam = vParams;
        return cmd;
    }
    cChara m_Others[3];
};

TEST_F(ObjectCommandsTest, SetTargetNoneWhenNothingMatchesLeavesTheOldTargetsList)
{
    m_Chara.SetTarget(&m_Others[0]);
    ASSERT_TRUE(m_Others[0].m_vTargetedBy.Contains(&m_Chara));
    // By character ID 9 in faction 3: nobody; "keep the target" keeps it.
    Command keep = Target({3, 3, 0, 0, 0, 0, 0, 0, 1, 9, 0, 0, 0, 0, 1});
    CmdSetTarget(&m_Chara, &keep.m_Inst);
    EXPECT_EQ(m_Chara.m_lpTarget, &m_Others[0]);
    // Without the keep flag, a failed search clears the target and takes the character off the old
    // target's targeted-by list.
    Command none = Target({3, 3, 0, 0, 0, 0, 0, 0, 1, 9, 0, 0, 0, 0, 0});
    CmdSetTarget(&m_Chara, &none.m_Inst);
    EXPECT_EQ(m_Chara.m_lpTarget, nullptr);
    EXPECT_TRUE(m_Others[0].m_vTargetedBy.empty());
}

TEST_F(ObjectCommandsTest, SetTargetFindsTheNearestAndTheFirstByFilter)
{
    m_Others[1].m_Def.m_nCid = 4;
    m_Others[2].m_Def.m_nCid = 4;
    // Two characters have ID 4, and the first one in list order is chosen.
    Command byId = Target({3, 3, 0, 0, 0, 0, 0, 0, 1, 4});
    CmdSetTarget(&m_Chara, &byId.m_Inst);
    EXPECT_EQ(m_Chara.m_lpTarget, &m_Others[1]);
    EXPECT_TRUE(m_Others[1].m_vTargetedBy.Contains(&m_Chara));

    // Moving m_Others[2] next to the character makes it the nearest. Changing target also removes
    // the character from m_Others[1]'s targeted-by list.
    SetScreenRect(m_Others[2], 90, 110);
    Command nearest = Target({2, 3});
    CmdSetTarget(&m_Chara, &nearest.m_Inst);
    EXPECT_EQ(m_Chara.m_lpTarget, &m_Others[2]);
    EXPECT_TRUE(m_Others[1].m_vTargetedBy.empty());

    // All factions: the nearest of each list competes.
    cChara close;
    // close sits at (100, 101) in faction list 6, which is nearer than anything in list 3.
    PrepareChara(close, 100, 101);
    m_State.m_vFactionCharas[6].PushBack(&close);
    Command all = Target({2, 0, 1});
    CmdSetTarget(&m_Chara, &all.m_Inst);
    EXPECT_EQ(m_Chara.m_lpTarget, &close);
    // A faction that names no list finds nobody.
    Command bad = Target({2, 12});
    CmdSetTarget(&m_Chara, &bad.m_Inst);
    EXPECT_EQ(m_Chara.m_lpTarget, nullptr);
    // close is a local variable, so its links and its place in list 6 are cleared before it goes
    // out of scope.
    close.DropLinks();
    m_State.m_vFactionCharas[6].Clear();
}

TEST_F(ObjectCommandsTest, VanishOnScreenSparesTheOffScreenCharacters)
{
    m_Others[1].m_bOnScreen = 0;
    m_Others[2].m_bAppeared = 0;
    Command cmd(24, false);
    // Parameters {0, 3, 0} remove faction 3's characters that are on screen only; removing a
    // character also sets m_bDeathPending.
    cmd.m_Cmd.m_vParam = {0, 3, 0};
    CmdVanish(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Others[0].m_bRemoved, 1);
    EXPECT_EQ(m_Others[1].m_bRemoved, 0);
    EXPECT_EQ(m_Others[2].m_bRemoved, 0);
    EXPECT_EQ(m_State.m_bDeathPending, 1);

    // With the third parameter set to 1, characters off the screen are removed too, but one that
    // never appeared is still spared.
    cmd.m_Cmd.m_vParam = {0, 3, 1};
    CmdVanish(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_Others[1].m_bRemoved, 1);
    EXPECT_EQ(m_Others[2].m_bRemoved, 0);   // never appeared
}

TEST_F(ObjectCommandsTest, VanishOfShotsTakesThemOffTheStage)
{
    // Launched shots take part at once; one inside the view, one beyond its right edge.
    for (int32_t nX : {500, 1000}) {
        cEdShot rec;
        rec.m_nSide = 2;
        rec.m_bSameSide = 0;
        ShotLaunch launch;
        launch.m_nX = nX;
        launch.m_nY = 500;
        cShot shot;
        shot.Init(1, &m_Chara, 11, rec, launch);
        AddShotToStage(m_State.m_ShotList, shot);
    }
    Command cmd(24, false);
    // Mode 1 removes faction 2's shots. With the third parameter 0 only the shot in view goes, and
    // FactionShots shows the removal as well.
    cmd.m_Cmd.m_vParam = {1, 2, 0};
    CmdVanish(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_State.m_ShotList.Count(), 1);
    EXPECT_EQ(FactionShots(m_State, 2).Count(), 1);
    cmd.m_Cmd.m_vParam = {1, 2, 1};
    CmdVanish(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_State.m_ShotList.Count(), 0);
}

TEST_F(ObjectCommandsTest, StatusFlagsActOnTheSubjectTheyName)
{
    struct Case {
        int32_t nSubject, nStatus, nValue;
    };
    auto run = [&](Case c) {
        Command cmd(23, false);
        cmd.m_Cmd.m_vParam = {c.nSubject, c.nStatus, c.nValue};
        CmdStatusFlag(&m_Chara, &cmd.m_Inst);
    };
    // Subject 0 is the character itself and subject 1 is its target. Status 4 sets invincibility
    // to the given value.
    run({0, 4, 2});
    EXPECT_EQ(m_Chara.m_Def.m_nInvincible, 2);
    run({0, 1, 1});
    EXPECT_EQ(m_Chara.m_Def.m_bTransparent, 1);
    // Status 6 sets both the screen-fixed flag and m_Def.m_bScrollSync.
    run({0, 6, 1});
    EXPECT_EQ(m_Chara.m_bScreenFixed, 1);
    EXPECT_EQ(m_Chara.m_Def.m_bScrollSync, 1);
    // Flying is the hero's: a computer character keeps its way of moving.
    m_Chara.m_bFlying = 0;
    run({0, 3, 1});
    EXPECT_EQ(m_Chara.m_bFlying, 0);
    // The target without one: nothing.
    run({1, 4, 0});
    EXPECT_EQ(m_Chara.m_Def.m_nInvincible, 2);
    // Vanishing itself is found by its own pass; vanishing its target needs the pending pass.
    run({0, 0, 0});
    EXPECT_EQ(m_Chara.m_bRemoved, 1);
    EXPECT_EQ(m_State.m_bDeathPending, 0);
    m_Chara.SetTarget(&m_Others[0]);
    run({1, 0, 0});
    EXPECT_EQ(m_Others[0].m_bRemoved, 1);
    EXPECT_EQ(m_State.m_bDeathPending, 1);
}

TEST_F(ObjectCommandsTest, TakeItemKeepsTheResultUnlessTheItemEndsTheStage)
{
    std::vector<cEdItem> saved = g_CommonPalette.m_vItem;
    // The palette gets two items so that item 1 exists, and it is restored at the end.
    g_CommonPalette.m_vItem.resize(2);
    m_State.m_nResult = 2;
    Command cmd(25, false);
    cmd.m_Cmd.m_vParam = {0, 1};
    // With modes 0 and 4, taking item 1 leaves the stage result of 2 unchanged.
    CmdTakeItem(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_State.m_nResult, 2);
    cmd.m_Cmd.m_vParam = {4, 1};
    CmdTakeItem(&m_Chara, &cmd.m_Inst);
    EXPECT_EQ(m_State.m_nResult, 2);
    g_CommonPalette.m_vItem = saved;
}

}  // namespace
