// The object base and the character core: set-up, scale changes, HP and SP with their gauges,
// invincibility, damage, defeat and its links, the conditions judged on a character and the
// choice among animation requests.
#include <gtest/gtest.h>

#include <climits>

#include "data/EdAnime.h"
#include "data/EdCondition.h"
#include "data/EdDatabase.h"
#include "data/EdSystem.h"
#include "objects/Chara.h"
#include "objects/Item.h"
#include "objects/Motion.h"
#include "objects/Shot.h"
#include "records/SaveData.h"
#include "stage/CharaList.h"
#include "tests/play/ObjectCoreSupport.h"

namespace {

using ObjectCoreCharaTest = cObjectCoreFixture;

// Each row gives the fly kind passed to SetupGraphics, then the flying flag and block mode it must
// leave. Kinds 0 to 3 set both values; kinds 4 and -1 keep the values set just before the call.
TEST_F(ObjectCoreCharaTest, SetupGraphicsStoresSizesTwiceAndTheFlyKind)
{
    struct Case {
        int32_t nFlyKind;
        int32_t bFlying;
        int8_t nBlockMode;
    };
    // Kinds 4 and more leave what was there (here: flying, mode 2).
    const Case cases[] = {{0, 0, 1}, {1, 1, 0}, {2, 1, 1}, {3, 1, 2}, {4, 1, 2}, {-1, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nFlyKind);
        cCoreTestChara o;
        // These preset values are what kinds 4 and -1 must leave in place. The speeds and the
        // appearance flags are set non-zero so that the call's resets can be seen.
        o.m_bFlying = 1;
        o.m_nBlockMode = 2;
        o.m_dSpeedX = o.m_dAccelY = 3.0;
        o.m_bAppeared = o.m_bOnScreen = 1;
        o.m_bAppearLatch = 1;
        // As the checks below read the arguments: key 7; side, sub-kind and faction 1, 2 and 3;
        // graphic 44; no animation list; offsets 4 and 6; hit box 24 x 26; cell 32 x 32; facing 1;
        // the case's fly kind; formation index 5.
        o.SetupGraphics(7, 1, 2, 3, 44, nullptr, 0, 4, 6, 24, 26, 32, 32, 1, c.nFlyKind, 5, nullptr);
        EXPECT_EQ(o.m_bFlying, c.bFlying);
        EXPECT_EQ(o.m_nBlockMode, c.nBlockMode);
        EXPECT_EQ(o.m_nKey, 7);
        // A fresh set-up gets the largest possible life time.
        EXPECT_EQ(o.m_nLifeTime, INT32_MAX);
        // Only the sum is checked, so it holds for the 1, 2 and 3 passed whichever field gets
        // which value.
        EXPECT_EQ(o.m_nSide + o.m_nSubKind + o.m_nFaction, 6);
        EXPECT_EQ(o.m_nGraphic, 44);
        // The offset and the hit height are each stored both as the current and as the base value,
        // so the sums are twice the 4 and 26 passed.
        EXPECT_EQ(o.m_nOffsetX + o.m_nBaseOffsetX, 8);
        EXPECT_EQ(o.m_nHitHeight + o.m_nBaseHitHeight, 52);
        EXPECT_EQ(o.m_nDir, 1);
        EXPECT_EQ(o.m_nFormationIndex, 5);
        // Speed and acceleration go back to 0, and so do the three appearance flags checked below.
        EXPECT_EQ(o.m_dSpeedX + o.m_dAccelY, 0.0);
        EXPECT_EQ(o.m_bAppeared + o.m_bOnScreen + o.m_bAppearLatch, 0);
    }
}

TEST_F(ObjectCoreCharaTest, SetupGraphicsBuildsTheAnimationAtItsFirstPattern)
{
    // Two patterns of six values each. The list ends in nullptr, which is how Build arrives at two
    // patterns.
    static const int32_t a[] = {3, 4, 1, -2, 0, 1};
    static const int32_t b[] = {8, 2, 1, -2, 0, 1};
    const int32_t* const list[] = {a, b, nullptr};
    cCoreTestChara o;
    // The seventh argument, 1, picks the starting pattern, so the frame shown is b's first value,
    // 8.
    o.SetupGraphics(1, 0, 0, 0, 0, list, 1, 0, 0, 16, 16, 16, 16, 0, 1, 0, nullptr);
    EXPECT_EQ(o.m_Anime.m_vPatterns.size(), 2u);
    EXPECT_EQ(o.m_Anime.m_nPattern, 1);
    EXPECT_EQ(o.m_Anime.GetFrame(), 8);
}

TEST_F(ObjectCoreCharaTest, SetScaleScalesFromTheTemplatesAndKeepsTheFeet)
{
    // Runs once with the legacy flag off and once with it on; the flag decides which bottom edge
    // SetScale keeps.
    for (int32_t bKeepsBox : {0, 1}) {
        SCOPED_TRACE(bKeepsBox);
        g_System.m_bLegacy261 = bKeepsBox;
        cCoreTestChara c;
        // Hit box 24 x 20 at offsets 4 and 6 in a 32 x 32 cell. SetScale multiplies these values
        // by its first argument.
        c.SetupGraphics(1, 1, 0, 1, 0, nullptr, 0, 4, 6, 24, 20, 32, 32, 0, 0, 0, nullptr);
        c.m_dX = 500.0;
        c.m_dY = 500.0;
        c.ClampX(2);
        c.ClampY(2);
        // Recorded before scaling so that the edge each mode keeps can be compared afterwards.
        const double dFeet = c.m_dY - c.m_nOffsetY + c.m_nHeight;   // the graphic cell's bottom
        const double dBoxBottom = c.m_dBottom;
        const double dCentre = c.m_dX + c.m_nHitWidth / 2;

        // Scale 1 changes nothing: both the position and the hit width stay as they were.
        c.SetScale(1, 1);
        EXPECT_EQ(c.m_dX, 500.0);
        EXPECT_EQ(c.m_nHitWidth, 24);

        // Scale 2 doubles every size. The hit width grows by 24, so x moves left by half of that
        // (500 - 12 = 488), and the hit box centre stays at 512.
        c.SetScale(2, 1);
        EXPECT_EQ(c.m_nHitWidth, 48);
        EXPECT_EQ(c.m_nHitHeight, 40);
        EXPECT_EQ(c.m_nOffsetX, 8);
        EXPECT_EQ(c.m_nOffsetY, 12);
        EXPECT_EQ(c.m_nWidth, 64);
        EXPECT_EQ(c.m_nHeight, 64);
        EXPECT_EQ(c.m_dX, 488.0);
        EXPECT_EQ(c.m_dX + c.m_nHitWidth / 2, dCentre);
        // With the flag on, the hit box bottom stays put. With it off, the cell's bottom (y -
        // offset + height) stays put, so y shifts by the change in that expression instead.
        if (bKeepsBox != 0)
            EXPECT_EQ(c.m_dBottom, dBoxBottom);
        else
            EXPECT_EQ(c.m_dY - c.m_nOffsetY + c.m_nHeight, dFeet);
        // In both modes m_dBottom is derived again from the new y and hit height.
        EXPECT_EQ(c.m_dBottom, c.m_dY + c.m_nHitHeight - 1);
    }
    // g_System is global, so the flag is cleared for the tests that follow.
    g_System.m_bLegacy261 = 0;
}

TEST_F(ObjectCoreCharaTest, MovingToACentreUsesTheGraphicRectangle)
{
    cCoreTestChara c;
    // The centre moves use m_nLeft and m_nTop with the 32-pixel graphic, so the centre is at 100 +
    // 16 = 116 and 50 + 16 = 66. m_dX and m_dY shift by the difference from the requested centre.
    c.SetBox(500.0, 500.0);
    c.m_nLeft = 100;
    c.m_nTop = 50;
    c.MoveCenterXTo(130);   // centre 116: 14 to the right
    EXPECT_EQ(c.m_dX, 514.0);
    c.MoveCenterYTo(60);    // centre 66: 6 up
    EXPECT_EQ(c.m_dY, 494.0);
    EXPECT_EQ(c.m_dBottom, 525.0);   // the character's own move handler ran

    // Called with the current centre, so nothing moves; the call still clears the given command
    // instance's move words, here words 0 and 3.
    cCommandInstance inst;
    inst.m_nMoveWord[0] = inst.m_nMoveWord[3] = 9;
    c.MoveCenterToResetMove(116, 66, &inst);
    EXPECT_EQ(inst.m_nMoveWord[0] + inst.m_nMoveWord[3], 0);

    // Items and shots have no centre move.
    cItem item;
    // For items and shots the centre moves leave the position unchanged, even with a far-off
    // target.
    item.m_dX = 10.0;
    item.m_nWidth = 32;
    item.MoveCenterXTo(300);
    EXPECT_EQ(item.m_dX, 10.0);
    cShot shot;
    shot.m_dY = 10.0;
    shot.m_nHeight = 16;
    shot.MoveCenterYTo(300);
    EXPECT_EQ(shot.m_dY, 10.0);
}

TEST_F(ObjectCoreCharaTest, AddHPRespectsInvincibilityAndTheMaximum)
{
    // Each row holds HP, maximum HP, the definition's invincibility, the change and the forced
    // flag, then the expected HP and AddHP's result. The result is 1 only when HP ends at 0.
    struct Case {
        int32_t nHP, nMax;
        int8_t nInvincible;
        int32_t nDelta, bForced;
        int32_t nExpectedHP, nResult;
    };
    // The INT_MIN and INT_MAX rows show that the sum ends at 0 or at the maximum without wrapping
    // around.
    const Case cases[] = {
        {20, 30, 1, -5, 0, 20, 0},        // "無敵": no loss
        {20, 30, 1, -5, 1, 15, 0},        // forced: lost anyway
        {20, 30, 1, 5, 0, 25, 0},         // healing is not blocked
        {20, 30, 0, 100, 0, 30, 0},       // cut to the maximum
        {5, 30, 0, -5, 0, 0, 1},          // reaching 0 is death
        {5, 30, 0, -50, 0, 0, 1},
        {5, 30, 0, INT_MIN, 0, 0, 1},
        {30, 30, 0, INT_MAX, 0, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nHP << " " << c.nDelta);
        cCoreTestChara chara;
        chara.m_nHP = c.nHP;
        chara.m_Def.m_nMaxHP = c.nMax;
        chara.m_Def.m_nInvincible = c.nInvincible;
        // The third argument switches the gauge display on; it does not change the HP result.
        EXPECT_EQ(chara.AddHP(c.nDelta, c.bForced, 1), c.nResult);
        EXPECT_EQ(chara.m_nHP, c.nExpectedHP);
    }
}

TEST_F(ObjectCoreCharaTest, GaugesShowTheChangeInBarPixels)
{
    cCoreTestChara c;
    c.m_Def.m_nMaxHP = 30;
    c.m_nHP = 20;
    c.AddHP(100, 0, 1);   // 10 missing: adds 10
    // A gauge runs for 120 frames and its bar is 50 pixels at full HP. The 10 HP gained show as 10
    // x 50 / 30 = 16.67 pixels, moved by one sixtieth of that per step, about 0.278.
    EXPECT_EQ(c.m_HPGauge.m_nFramesLeft, 120);
    EXPECT_EQ(c.m_HPGauge.m_nBarLength, 50);
    EXPECT_DOUBLE_EQ(c.m_HPGauge.m_dChange, 10.0 * 50 / 30);
    EXPECT_DOUBLE_EQ(c.m_HPGauge.m_dStep, 10.0 * 50 / 30 * 0.016666666666666666);

    cCoreTestChara hurt;
    hurt.m_Def.m_nMaxHP = 40;
    hurt.m_nHP = 40;
    hurt.AddHP(-3, 0, 1);
    // The bar length follows the new HP: 37 x 50 / 40 is 46 in integer maths, and the loss shows
    // as -3.75 pixels.
    EXPECT_EQ(hurt.m_HPGauge.m_nBarLength, 37 * 50 / 40);
    EXPECT_DOUBLE_EQ(hurt.m_HPGauge.m_dChange, -3.0 * 50 / 40);

    // Death shows no gauge; a gauge without its switch, a change of 0 or a maximum of 0 neither.
    cCoreTestChara dead;
    dead.m_Def.m_nMaxHP = 10;
    dead.m_nHP = 2;
    // Falling from 2 by 9 returns 1 and starts no gauge.
    EXPECT_EQ(dead.AddHP(-9, 0, 1), 1);
    EXPECT_EQ(dead.m_HPGauge.m_nFramesLeft, 0);
    cCoreTestChara quiet;
    quiet.m_Def.m_nMaxHP = 10;
    quiet.m_nHP = 5;
    // With the switch off AddHP starts no gauge, and ShowHPGauge(0), with a change of 0, starts
    // none either.
    quiet.AddHP(-1, 0, 0);
    quiet.ShowHPGauge(0);
    EXPECT_EQ(quiet.m_HPGauge.m_nFramesLeft, 0);
    cCoreTestChara none;
    none.m_Def.m_nMaxSP = 0;
    none.m_Def.m_nMaxHP = 0;
    // A maximum of 0 starts neither gauge, even with a change of 5.
    none.ShowSPGauge(5);
    none.ShowHPGauge(5);
    EXPECT_EQ(none.m_SPGauge.m_nFramesLeft + none.m_HPGauge.m_nFramesLeft, 0);
}

TEST_F(ObjectCoreCharaTest, AddSPStaysWithinItsRangeAndIsNoDeath)
{
    cCoreTestChara c;
    c.m_Def.m_nMaxSP = 20;
    c.m_nSP = 15;
    // SP is cut at its maximum of 20, and the gauge shows only the 5 actually added. AddSP returns
    // 0 in both calls, even when SP reaches 0.
    EXPECT_EQ(c.AddSP(10, 1), 0);
    EXPECT_EQ(c.m_nSP, 20);
    EXPECT_DOUBLE_EQ(c.m_SPGauge.m_dChange, 5.0 * 50 / 20);
    EXPECT_EQ(c.AddSP(-50, 0), 0);
    EXPECT_EQ(c.m_nSP, 0);
}

TEST_F(ObjectCoreCharaTest, InvincibilityCountsDownPerSubStep)
{
    // Speed level 2 doubles each count. The hero's invincibility becomes 3 x 2 = 6 sub-steps, and
    // an enemy remembers the character that hit it for 4 x 2 = 8 sub-steps.
    g_Stage.SetSpeedLevel(2);
    g_Stage.m_nHitRepeat1 = 1;   // player side: attacker kept b x 1
    g_Stage.m_nInvincible1 = 3;
    g_Stage.m_nHitRepeat2 = 4;
    g_Stage.m_nInvincible2 = 0;
    cCoreTestChara hero, enemy;
    hero.m_nSide = 0;
    enemy.m_nSide = 1;
    hero.StartInvincibility(77);
    enemy.StartInvincibility(77);
    EXPECT_EQ(hero.m_nInvincible, 6);
    // With 0 set for side 1, the enemy is not invincible in general. It is protected only against
    // key 77, the key passed when its invincibility started.
    EXPECT_EQ(enemy.m_nInvincible, 0);
    EXPECT_EQ(enemy.IsInvincible(), 0);
    EXPECT_EQ(enemy.IsInvincibleTo(77), 1);
    EXPECT_EQ(enemy.IsInvincibleTo(78), 0);

    // An entry with 1 sub-step left still protects, and is gone after the next count-down.
    for (int32_t i = 0; i < 7; ++i) enemy.CountDownInvincibility();
    ASSERT_EQ(enemy.m_lHitAttackers.size(), 1u);
    EXPECT_EQ(enemy.m_lHitAttackers.front().m_nStepsLeft, 1);
    EXPECT_EQ(enemy.IsInvincibleTo(77), 1);
    enemy.CountDownInvincibility();
    EXPECT_EQ(enemy.IsInvincibleTo(77), 0);
    EXPECT_TRUE(enemy.m_lHitAttackers.empty());

    // Ten count-downs starting from 6 end at 0.
    for (int32_t i = 0; i < 10; ++i) hero.CountDownInvincibility();
    EXPECT_EQ(hero.m_nInvincible, 0);
}

TEST_F(ObjectCoreCharaTest, ContactDamageIsPowerLessDefence)
{
    // Each row holds the striker's power, the victim's defence and starting HP, then the HP
    // expected after contact.
    struct Case {
        int32_t nPower, nDefence, nHP;
        int32_t nExpectedHP;
    };
    // The loss is positive power minus defence, never below 0, so 3 against 10 does nothing. A
    // negative power heals by its size with no defence applied, so -7 turns 40 into 47. The
    // extreme rows end at 0 or at the maximum of 100.
    const Case cases[] = {
        {10, 3, 50, 43}, {3, 10, 50, 50}, {0, 0, 50, 50}, {-7, 3, 40, 47},
        {INT_MAX, -5, 50, 0}, {INT_MIN, 0, 50, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nPower << " " << c.nDefence);
        cCoreTestChara attacker, victim;
        attacker.m_Def.m_nPower = c.nPower;
        victim.m_Def.m_nDef = c.nDefence;
        victim.m_Def.m_nMaxHP = 100;
        victim.m_nHP = c.nHP;
        const int32_t r = victim.TakeContactDamage(&attacker);
        EXPECT_EQ(victim.m_nHP, c.nExpectedHP);
        // A result of 1 means the contact left HP at 0.
        EXPECT_EQ(r, c.nExpectedHP == 0 ? 1 : 0);
    }
}

TEST_F(ObjectCoreCharaTest, ContactWithoutPowerStillPushesAndShowsTheHitEffect)
{
    // This striker has power 0 but impact 3, flies, moves right at speed 2 and has hit effect 2.
    cCoreTestChara attacker, victim;
    attacker.m_Def.m_nPower = 0;
    attacker.m_Def.m_nImp = 3;
    attacker.m_Def.m_nFlying = 1;
    attacker.m_Def.m_nHitEffect = 2;
    attacker.m_dSpeedX = 2.0;
    victim.m_Def.m_nMaxHP = 10;
    victim.m_nHP = 10;
    EXPECT_EQ(victim.TakeContactDamage(&attacker), 0);
    EXPECT_EQ(victim.m_nHP, 10);
    // The push is positive in x, matching the striker's rightward speed. The victim is marked as
    // knocked and one hit effect is added, although no HP is lost.
    EXPECT_GT(victim.m_dForceX, 0.0);
    EXPECT_EQ(victim.m_bKnocked, 1);
    EXPECT_EQ(m_State.m_EffectList.Count(), 1);

    // A walker's fall below 8b gravity steps does not push down.
    cCoreTestChara walker, target;
    // This striker does not fly, has no sideways speed and falls at 7, so it pushes the target
    // along neither axis.
    walker.m_Def.m_nImp = 3;
    walker.m_dSpeedY = 7.0;
    target.m_Def.m_nMaxHP = 10;
    target.m_nHP = 10;
    target.TakeContactDamage(&walker);
    EXPECT_EQ(target.m_dForceX, 0.0);
    EXPECT_EQ(target.m_dForceY, 0.0);
}

TEST_F(ObjectCoreCharaTest, ShotDamageUsesTheShotsRecordAndASwordPushesByItsFacing)
{
    // With m_bIsShot at 0 the shot is pushed by its facing: m_nDir 0 sends the push to negative x.
    cShot sword;
    sword.m_bIsShot = 0;
    sword.m_nDir = 0;
    sword.m_Rec.m_nPower = 6;
    sword.m_Rec.m_nImpact = 2;
    cCoreTestChara victim;
    victim.m_Def.m_nMaxHP = 10;
    victim.m_nHP = 10;
    victim.m_Def.m_nDef = 1;
    // Power and impact come from the shot's record: 6 less defence 1 takes HP from 10 to 5. The
    // record names no hit effect, so no effect is added.
    EXPECT_EQ(victim.TakeShotDamage(&sword), 0);
    EXPECT_EQ(victim.m_nHP, 5);
    EXPECT_LT(victim.m_dForceX, 0.0);
    EXPECT_EQ(victim.m_dForceY, 0.0);
    EXPECT_EQ(m_State.m_EffectList.Count(), 0);
}

TEST_F(ObjectCoreCharaTest, DefeatUnlinksScoresAndStartsTheDefeatEffect)
{
    // The score is set close to its cap so the 50 points show the cut: 999990 + 50 ends at 999999.
    g_SaveData.nScore = 999990;
    cChara victimTemp;
    victimTemp.m_nKey = 1;
    victimTemp.m_Def.m_nScore = 50;
    victimTemp.m_lpTarget = &Player[0];
    // Links are registered on the copies stored in CharaList, so they point at list entries rather
    // than at the temporaries.
    cChara& victim = CharaList.Append(victimTemp);
    victim.RegisterLinks();
    cChara hunterTemp;
    hunterTemp.m_nKey = 2;
    hunterTemp.m_lpTarget = &victim;
    // The hunter targets the victim and the shot below homes on it, so the victim has incoming
    // links of both kinds.
    cChara& hunter = CharaList.Append(hunterTemp);
    hunter.RegisterLinks();
    cShot shotTemp;
    shotTemp.m_lpTargetChara = &victim;
    cShot* lpShot = AddShotToStage(m_State.m_ShotList, shotTemp);
    lpShot->RegisterLinks();

    // When play goes on, Defeat returns 0, marks the character as defeated, adds its score and
    // removes each checked link to and from it.
    EXPECT_EQ(victim.Defeat(), 0);
    EXPECT_EQ(victim.m_bDefeated, 1);
    EXPECT_EQ(g_SaveData.nScore, 999999);
    EXPECT_EQ(victim.m_lpTarget, nullptr);
    EXPECT_FALSE(Player[0].m_vTargetedBy.Contains(&victim));
    EXPECT_EQ(hunter.m_lpTarget, nullptr);
    EXPECT_EQ(lpShot->m_lpTargetChara, nullptr);
    EXPECT_TRUE(victim.m_vTargetedBy.empty());
    EXPECT_TRUE(victim.m_vShots.empty());
    // It stays in its list for its defeat display.
    EXPECT_TRUE(CharaList.Holds(&victim));
    // The score is global, so it is reset for later tests.
    g_SaveData.nScore = 0;
}

TEST_F(ObjectCoreCharaTest, DefeatThatEndsTheStageLeavesTheLinksForTheTeardown)
{
    cChara victimTemp;
    victimTemp.m_lpTarget = &Player[0];
    cChara& victim = CharaList.Append(victimTemp);
    victim.RegisterLinks();
    // With a non-zero stage result, Defeat returns 1 and leaves both the defeat flag and the links
    // untouched.
    m_State.m_nResult = 1;
    EXPECT_EQ(victim.Defeat(), 1);
    EXPECT_EQ(victim.m_bDefeated, 0);
    EXPECT_EQ(victim.m_lpTarget, &Player[0]);
    EXPECT_TRUE(Player[0].m_vTargetedBy.Contains(&victim));
    g_SaveData.nScore = 0;
}

TEST_F(ObjectCoreCharaTest, StateConditionsOnItselfOrItsTarget)
{
    cCoreTestChara target;
    // The target faces right, belongs to side 1 and has its on-screen flag set. Self faces left in
    // every row.
    target.m_nDir = 1;
    target.m_nSide = 1;
    target.m_bOnScreen = 1;
    // Each row holds the owner (0 for self, 1 for the target), the status judged, the compare flag
    // that inverts the result, whether a target is set, and the expected result.
    struct Case {
        int8_t nOwner, nStatus, nCompare;
        int32_t bTarget;
        int32_t nExpected;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 1},   // itself faces left
        {0, 1, 0, 1, 0},
        {0, 0, 1, 1, 0},   // inverted
        {1, 1, 0, 1, 1},   // the target faces right
        {1, 3, 0, 1, 1},   // a computer character's kept on-screen flag
        {1, 1, 0, 0, 0},   // no target: false
        {1, 1, 1, 0, 0},   // not even inverted
        {0, 2, 0, 1, 1},   // standing: neither jumping nor airborne
        {0, 9, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.nOwner) << " " << int(c.nStatus) << " " << int(c.nCompare));
        cCoreTestChara self;
        self.m_nDir = 0;
        self.m_lpTarget = c.bTarget != 0 ? &target : nullptr;
        cEdCondition cond;
        cond.m_nLeftOwner = c.nOwner;
        cond.m_nLeftStatus = c.nStatus;
        cond.m_nCompare = c.nCompare;
        EXPECT_EQ(self.CheckStateCondition(cond), c.nExpected);
    }

    // Standing excludes a flying definition but includes an airborne character that is riding.
    cCoreTestChara flier;
    flier.m_Def.m_nFlying = 1;
    cEdCondition standing;
    standing.m_nLeftStatus = 2;
    EXPECT_EQ(flier.CheckStateCondition(standing), 0);
    cCoreTestChara rider;
    rider.m_bAirborne = 1;
    rider.m_bRiding = 1;
    EXPECT_EQ(rider.CheckStateCondition(standing), 1);
}

TEST_F(ObjectCoreCharaTest, ValueConditionsWithoutASubjectOrStatusAreFalse)
{
    // A fresh character has no target.
    cCoreTestChara self;
    cEdCondition cond;
    cond.m_nLeftOwner = 1;   // the target, and there is none
    cond.m_nLeftStatus = 1;
    EXPECT_EQ(self.CheckValueCondition(cond), 0);
    // Status 0 names no value, so the condition is false; owner 2 with status 2 is false as well.
    cond.m_nLeftOwner = 0;
    cond.m_nLeftStatus = 0;
    EXPECT_EQ(self.CheckValueCondition(cond), 0);
    cond.m_nLeftOwner = 2;
    cond.m_nLeftStatus = 2;
    EXPECT_EQ(self.CheckValueCondition(cond), 0);
}

TEST_F(ObjectCoreCharaTest, DistanceConditionRangesAlongEachAxis)
{
    // The character's graphic at screen x 100..131, y 200..231; the subject (player 1) is a
    // 32-pixel graphic with its hit box filling it.
    auto judge = [this](int8_t nAxis, int32_t nDir, int32_t nSubjectX, int32_t nSubjectY, int32_t nCompare) {
        cCoreTestChara self;
        // SetBox(420, 520) with both scrolls at 320 puts the graphic at screen position 100, 200.
        self.SetBox(420.0, 520.0);
        self.m_nDir = nDir;
        cHero& subject = Player[0];
        subject.m_nLeft = nSubjectX;
        // The subject's world position is its screen position plus the scroll. Its edges are set
        // directly, so each case only chooses its left and top.
        subject.m_dX = nSubjectX + 320;
        subject.m_dY = nSubjectY + 320;
        subject.m_nRight = nSubjectX + 31;
        subject.m_nTop = nSubjectY;
        subject.m_nBottom = nSubjectY + 31;
        subject.m_nWidth = subject.m_nHeight = 32;
        subject.m_nHitWidth = subject.m_nHitHeight = 32;
        subject.m_nOffsetX = subject.m_nOffsetY = 0;
        cEdCondition cond;
        cond.m_nLeftOwner = 0;
        cond.m_nValue = 4;   // 64 pixels
        cond.m_nRightVarIndex = 0;
        // m_nExtra selects the axis: 0 for both sides, 1 for ahead, 2 for behind, 3 for vertical
        // and 6 for centre distance.
        cond.m_nExtra = nAxis;
        cond.m_nCompare = static_cast<int8_t>(nCompare);
        m_State.m_ScrollX.m_dPosition = 320.0;
        m_State.m_ScrollY.m_dPosition = 320.0;
        return self.CheckDistanceCondition(cond);
    };
    struct Case {
        int8_t nAxis;
        int32_t nDir, x, y;
        int32_t nExpected;
    };
    // Facing right, a subject left edge of 196 just reaches 116 + 16 + 64 = 196, and at 85 its
    // right edge, 116, just reaches the centre. For the circle the centres are 116, 216: a subject
    // at 164 has its centre 64 away, while at 160, 250 the distance is about 78, which is out.
    const Case cases[] = {
        // "前" facing right: from the centre (116) to 64 beyond the right edge (116 + 16 + 64).
        {1, 1, 196, 200, 1}, {1, 1, 197, 200, 0}, {1, 1, 85, 200, 1}, {1, 1, 84, 200, 0},
        // facing left the range lies on the left: from 100 - 64 to the centre.
        {1, 0, 5, 200, 1}, {1, 0, 4, 200, 0}, {1, 0, 117, 200, 0},
        // "後" is "前" turned round.
        {2, 1, 5, 200, 1}, {2, 1, 117, 200, 0},
        // "横": both sides.
        {0, 1, 5, 200, 1}, {0, 0, 196, 200, 1}, {0, 0, 197, 200, 0},
        // "縦": 64 above the top to 64 below the bottom; the hit box reaching the cell's bottom
        // is tested by its bottom edge.
        {3, 1, 100, 105, 1}, {3, 1, 100, 104, 0}, {3, 1, 100, 296, 1}, {3, 1, 100, 297, 0},
        // "円": centre distance.
        {6, 1, 160, 200, 1}, {6, 0, 36, 200, 1}, {6, 1, 164, 200, 1}, {6, 1, 165, 200, 0}, {6, 1, 160, 250, 0},
        {7, 1, 100, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << int(c.nAxis) << " dir " << c.nDir << " at " << c.x << ","
                                        << c.y);
        EXPECT_EQ(judge(c.nAxis, c.nDir, c.x, c.y, 0), c.nExpected);
        // Inverting the compare flips each result for axes up to 6. Axis 7 is checked only with
        // compare 0, where it is false.
        if (c.nAxis <= 6) {
            EXPECT_EQ(judge(c.nAxis, c.nDir, c.x, c.y, 1), 1 - c.nExpected);
        }
    }
}

TEST_F(ObjectCoreCharaTest, AnimationRequestsPlayOverTheOwnAnimation)
{
    // Patterns showing frames 1, 20, 30 and 40. fin differs from the others in its second and
    // fourth values; each list holds one pattern.
    static const int32_t own[] = {1, 100, 0, -2, 0, 0};
    static const int32_t a[] = {20, 100, 0, -2, 0, 0};
    static const int32_t b[] = {30, 100, 0, -2, 0, 0};
    static const int32_t fin[] = {40, 1, 0, -4, 0, 0};
    const int32_t* const lOwn[] = {own, nullptr};
    const int32_t* const lA[] = {a, nullptr};
    const int32_t* const lB[] = {b, nullptr};
    const int32_t* const lFin[] = {fin, nullptr};
    // Builds a request that plays the list, with the timed flag, the steps remaining and the key.
    auto request = [](const int32_t* const* lpList, int32_t bTimed, int32_t nRemaining, int32_t nKey) {
        cAnimeRequest r;
        r.m_Player.Build(lpList);
        r.m_bTimed = bTimed;
        r.m_nRemaining = nRemaining;
        r.m_nKey = nKey;
        return r;
    };
    cCoreTestChara c;
    c.m_Anime.Build(lOwn);
    // With no requests, UpdateAnimation returns the frame of the character's own animation.
    EXPECT_EQ(c.UpdateAnimation(0), 1);

    // The timed request closest to its end wins over an untimed one met first.
    c.m_lAnimeRequests.push_back(request(lA, 0, 0, 1));
    // The timed request with 10 steps left.
    c.m_lAnimeRequests.push_back(request(lB, 1, 10, 2));
    EXPECT_EQ(c.UpdateAnimation(0), 30);
    // Only the chosen request counts down, from 10 to 9.
    EXPECT_EQ(c.m_lAnimeRequests.back().m_nRemaining, 9);
    // Frozen: nothing advances.
    EXPECT_EQ(c.UpdateAnimation(1), 30);
    EXPECT_EQ(c.m_lAnimeRequests.back().m_nRemaining, 9);
    // A held request is passed over and does not count down.
    c.m_lAnimeRequests.back().m_bHold = 1;
    EXPECT_EQ(c.UpdateAnimation(0), 20);
    EXPECT_EQ(c.m_lAnimeRequests.back().m_nRemaining, 9);

    // Once timed requests have run out, the one that ran out last holds its frame.
    cCoreTestChara d;
    d.m_Anime.Build(lOwn);
    // Both timed requests are at or below 0 remaining. The one at 0 ran out last, so its frame 30
    // is shown.
    d.m_lAnimeRequests.push_back(request(lA, 1, -3, 1));
    d.m_lAnimeRequests.push_back(request(lB, 1, 0, 2));
    EXPECT_EQ(d.UpdateAnimation(1), 30);

    // A finished request is removed.
    cCoreTestChara e;
    e.m_Anime.Build(lOwn);
    // The fin pattern finishes during this step, so the request is dropped and the own frame 1
    // shows.
    e.m_lAnimeRequests.push_back(request(lFin, 1, 5, 1));
    EXPECT_EQ(e.UpdateAnimation(0), 1);
    EXPECT_TRUE(e.m_lAnimeRequests.empty());
}

TEST_F(ObjectCoreCharaTest, AnimationRequestsStopAndHoldByKey)
{
    cCoreTestChara c;
    auto add = [&c](int32_t nKey, int32_t nRemaining, int32_t nFrames) {
        cAnimeRequest r;
        r.m_nKey = nKey;
        r.m_nRemaining = nRemaining;
        r.m_nCommandFrames = nFrames;
        c.m_lAnimeRequests.push_back(r);
    };
    add(1, -5, 3);   // remaining + frames - 1 < 0: removed
    add(1, 0, 2);    // held
    add(2, -9, 0);
    // Only key 1's entries are judged. The entry whose remaining plus frames minus 1 is below 0 is
    // removed, and the other (0 + 2 - 1 = 1) is held. Key 2's entry is untouched even though it is
    // far below 0.
    c.StopFinishedAnimeByKey(1);
    ASSERT_EQ(c.m_lAnimeRequests.size(), 2u);
    EXPECT_EQ(c.m_lAnimeRequests.front().m_bHold, 1);
    EXPECT_EQ(c.m_lAnimeRequests.back().m_bHold, 0);
    // Clears the hold on key 1's request.
    c.ReleaseAnimeKey(1);
    EXPECT_EQ(c.m_lAnimeRequests.front().m_bHold, 0);
    // Removes key 2's request whatever its count.
    c.StopAnimeByKey(2);
    EXPECT_EQ(c.m_lAnimeRequests.size(), 1u);
}

class ObjectCoreSetupTest : public cObjectCoreFixture {
public:
    // Set 1 gets two animations: the first shows frame 3 for time 2 and then frame 4 for INT_MAX,
    // the second has no frames. The saved sets are restored in TearDown so other tests see the
    // database unchanged.
    void SetUp() override
    {
        cObjectCoreFixture::SetUp();
        m_vSavedSets = g_Database.m_vAnimeSet;
        g_Database.m_vAnimeSet.resize(2);
        cEdAnimeSet& set = g_Database.m_vAnimeSet[1];
        set.m_vAnimes.resize(2);
        set.m_vAnimes[0].m_vFrames.resize(2);
        set.m_vAnimes[0].m_vFrames[0].m_nFrame = 3;
        set.m_vAnimes[0].m_vFrames[0].m_nTime = 2;
        set.m_vAnimes[0].m_vFrames[1].m_nFrame = 4;
        set.m_vAnimes[0].m_vFrames[1].m_nTime = INT_MAX;
        set.m_vAnimes[1].m_vFrames.clear();
    }
    void TearDown() override
    {
        g_Database.m_vAnimeSet = m_vSavedSets;
        cObjectCoreFixture::TearDown();
    }
    std::vector<cEdAnimeSet> m_vSavedSets;
};

TEST_F(ObjectCoreSetupTest, BasicAnimationSetBecomesLockedLoopingPatterns)
{
    cCoreTestChara c;
    c.m_Anime.m_nPattern = 1;
    c.m_Anime.m_nStep = 1;
    c.SetBasicAnimeSet(1, 1);
    EXPECT_EQ(c.m_Def.m_nAnimeSet, 1);
    ASSERT_EQ(c.m_Anime.m_vPatterns.size(), 2u);
    // Time 2 becomes 12 while INT_MAX stays INT_MAX, and each entry gets 1 as its third value.
    // Each pattern ends with the entry {-2, 0, 1}, so the empty animation yields only that entry.
    EXPECT_EQ(c.m_Anime.m_vPatterns[0], (AnimePattern{{3, 12, 1}, {4, INT_MAX, 1}, {-2, 0, 1}}));
    EXPECT_EQ(c.m_Anime.m_vPatterns[1], (AnimePattern{{-2, 0, 1}}));
    EXPECT_EQ(c.m_Anime.m_nPattern, 1);   // the pattern number stays
    // The step inside the pattern goes back to 0.
    EXPECT_EQ(c.m_Anime.m_nStep, 0);

    // Unforced with the same set: nothing is rebuilt.
    c.m_Anime.m_vPatterns.clear();
    c.SetBasicAnimeSet(1, 0);
    EXPECT_TRUE(c.m_Anime.m_vPatterns.empty());
    // A set the database does not have uses set 0.
    c.SetBasicAnimeSet(9, 0);
    // The stored number stays 9, while the patterns come from set 0.
    EXPECT_EQ(c.m_Def.m_nAnimeSet, 9);
    EXPECT_EQ(c.m_Anime.m_vPatterns.size(), g_Database.m_vAnimeSet[0].m_vAnimes.size());
}

TEST_F(ObjectCoreSetupTest, SetupFromDefinitionStartsFromTheDefinition)
{
    // The definition has maximum HP 12 and SP 7, sight 3, stop 100, scroll sync on, animation set
    // 1 and two flows.
    cEdChara def;
    def.m_nMaxHP = 12;
    def.m_nMaxSP = 7;
    def.m_nSight = 3;
    def.m_nStop = 100;
    def.m_bScrollSync = 1;
    def.m_nAnimeSet = 1;
    def.m_vFlow.resize(2);
    cChara c;
    // The character starts with left-over links, invincibility, remembered hits, an animation
    // request and the removed and defeated flags; the set-up must clear each of them.
    c.m_vTargetedBy.push_back(&Player[0]);
    c.m_nInvincible = 5;
    c.m_lHitAttackers.push_back({3, 3});
    c.m_lAnimeRequests.emplace_back();
    c.m_bRemoved = c.m_bDefeated = 1;
    c.SetupFromDefinition(&def, 40.0, 50.0, 3);
    EXPECT_EQ(c.m_nFormationIndex, 3);
    EXPECT_TRUE(c.m_vTargetedBy.empty());
    // Only the outgoing side: the spawner registers the stored character.
    EXPECT_EQ(c.m_lpTarget, &Player[0]);
    EXPECT_FALSE(Player[0].m_vTargetedBy.Contains(&c));
    // The flow id tables are 27 long and there are 9 variables, whatever the number of flows.
    EXPECT_EQ(c.m_vFlowIdRunning.size(), 27u);
    EXPECT_EQ(c.m_vFlowIdStarted.size(), 27u);
    EXPECT_EQ(c.m_vVar.size(), 9u);
    // The start position is stored as given: 40 + 50.
    EXPECT_EQ(c.m_dStartX + c.m_dStartY, 90.0);
    EXPECT_EQ(c.m_bAirborne, 1);
    EXPECT_EQ(c.m_nLastWallSide, -1);
    EXPECT_EQ(c.m_nHP, 12);
    EXPECT_EQ(c.m_nSP, 7);
    EXPECT_EQ(c.m_Def.m_vFlow.size(), 2u);
    EXPECT_EQ(c.m_bScreenFixed, 1);
    // Sight 3 becomes a radius of 48 pixels (3 x 16), stop 100 becomes 1.0 (100 / 100), and scroll
    // sync sets the screen-fixed flag.
    EXPECT_EQ(c.m_nSightRadius, 48);
    EXPECT_DOUBLE_EQ(c.m_dStop, 1.0);
    EXPECT_EQ(c.m_bRemoved + c.m_bDefeated + c.m_nInvincible, 0);
    EXPECT_TRUE(c.m_lHitAttackers.empty());
    EXPECT_TRUE(c.m_lAnimeRequests.empty());
    // The two patterns come from the fixture's set 1.
    EXPECT_EQ(c.m_Anime.m_vPatterns.size(), 2u);
}

TEST_F(ObjectCoreSetupTest, FlowInstancesFollowTheirDefinitions)
{
    cCoreTestChara c;
    // The three definitions are created first because each added instance is tied to the
    // definition at its own index.
    c.m_Def.m_vFlow.resize(3);
    for (int32_t i = 0; i < 3; ++i) {
        cFlowInstance inst;
        inst.m_nSerial = 10 + i;
        inst.m_bTriedThisFrame = inst.m_bStartedThisFrame = 1;
        c.AddFlowInstance(inst);
    }
    EXPECT_EQ(c.m_vFlow[2].m_nIndex, 2);
    EXPECT_EQ(c.m_vFlow[2].m_lpFlow, &c.m_Def.m_vFlow[2]);

    cAnimeRequest r;
    r.m_nKey = 11;
    // This request's key equals the serial of the instance about to be removed, 11.
    c.m_lAnimeRequests.push_back(r);
    // Removing index 1 drops the instance, its definition and the requests keyed by its serial.
    // The instance with serial 12 moves to index 1 and points at the definition that moved with
    // it.
    c.RemoveFlowInstance(1);
    ASSERT_EQ(c.m_vFlow.size(), 2u);
    EXPECT_EQ(c.m_Def.m_vFlow.size(), 2u);
    EXPECT_EQ(c.m_vFlow[1].m_nSerial, 12);
    EXPECT_EQ(c.m_vFlow[1].m_nIndex, 1);
    EXPECT_EQ(c.m_vFlow[1].m_lpFlow, &c.m_Def.m_vFlow[1]);
    EXPECT_TRUE(c.m_lAnimeRequests.empty());
    c.RemoveFlowInstance(7);   // nothing to remove
    EXPECT_EQ(c.m_vFlow.size(), 2u);

    // ResetFlowFlags must clear each instance's per-frame flags and every started id.
    c.m_vFlowIdStarted.assign(27, 1);
    c.ResetFlowFlags();
    for (const cFlowInstance& inst : c.m_vFlow) EXPECT_EQ(inst.m_bTriedThisFrame + inst.m_bStartedThisFrame, 0);
    for (int8_t n : c.m_vFlowIdStarted) EXPECT_EQ(n, 0);
}

}  // namespace
