// Contact, damage and death rules: the contact actions of blocks, items hidden in blocks, the
// three faction passes, deaths turned into outcomes and the pending deaths of a frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/EdSystem.h"
#include "objects/Chara.h"
#include "objects/Motion.h"
#include "objects/Shot.h"
#include "objects/ShotLaunch.h"
#include "stage/CharaList.h"
#include "stage/ContactRules.h"
#include "tests/play/ObjectCoreSupport.h"

namespace {

// Checks contact, damage and death rules on characters from AddChara, shots from AddShot or
// LaunchShot, block cells in BlockMap, and Player[0]. ResolveFactionContacts is the main entry: it
// damages touching characters of different factions, lets shots hit characters and cancel each
// other, and returns 0 in every case shown. KillCharacter and ProcessPendingDeaths turn deaths
// into outcomes, while ApplyContactAction and TakeBlockItem apply the standing block's effect and
// hidden item. SetUp saves the stage's on-screen option and computer-shot box size, and TearDown
// restores them with the other globals the tests change.
class RuleContactTest : public cObjectCoreFixture {
public:
    void SetUp() override
    {
        cObjectCoreFixture::SetUp();
        BlockMap.ClearCells();
        Player[0].m_nHP = 10;
        Player[0].m_Def.m_nMaxHP = 10;
        Player[0].m_nKey = 1;
        // A one-entry mask of 1 with sub-step 1 tests shots on this sub-step unless a test changes
        // it.
        m_State.m_vShotTestMask.assign(1, 1);
        m_State.m_nSubStep = 1;
        m_nOnScreenOnly = g_Stage.m_bPlayOption93;
        // The on-screen-only option is turned off so that objects never marked on screen still
        // meet.
        g_Stage.m_bPlayOption93 = 0;
        m_nShotBoxW = g_Stage.m_nCharaShotBoxWidth;
        m_nShotBoxH = g_Stage.m_nCharaShotBoxHeight;
    }
    void TearDown() override
    {
        // These globals are set by single tests and would otherwise leak into later ones.
        g_System.m_bSwitch272 = 0;
        g_Stage.m_nCollisionLevel = 0;
        g_Stage.m_vPaletteItem.clear();
        g_Stage.m_bPlayOption93 = m_nOnScreenOnly;
        g_Stage.m_nCharaShotBoxWidth = m_nShotBoxW;
        g_Stage.m_nCharaShotBoxHeight = m_nShotBoxH;
        cObjectCoreFixture::TearDown();
    }
    int32_t m_nOnScreenOnly = 0;
    int32_t m_nShotBoxW = 0, m_nShotBoxH = 0;

    // Builds a 32 x 32 character at (x, 400) whose character box and shot box equal its body, and
    // registers the stored copy with AddCharaToFaction so that contact resolution finds the object
    // in CharaList.
    static cChara& AddChara(int32_t nKey, int32_t nFaction, int32_t nHP, int32_t nPower, double x)
    {
        cChara c;
        c.m_nKey = nKey;
        c.m_nFaction = nFaction;
        c.m_nSide = 1;
        c.m_bAppeared = 1;
        c.m_nHP = nHP;
        c.m_Def.m_nMaxHP = 100;
        c.m_Def.m_nPower = nPower;
        c.m_dX = x;
        c.m_dY = 400;
        c.m_dRight = x + 31;
        c.m_dBottom = 431;
        c.m_CharaBox.m_dLeft = c.m_ShotBox.m_dLeft = x;
        c.m_CharaBox.m_dTop = c.m_ShotBox.m_dTop = 400;
        c.m_CharaBox.m_dRight = c.m_ShotBox.m_dRight = x + 31;
        c.m_CharaBox.m_dBottom = c.m_ShotBox.m_dBottom = 431;
        cChara& stored = CharaList.Append(c);
        AddCharaToFaction(&stored, 0);
        return stored;
    }

    // Builds an 8 x 8 shot at (x, 410) with its side equal to its faction. The two UpdateBoxes
    // calls derive its boxes from the hit and box sizes, and the target is cleared after it is
    // added to the stage.
    cShot* AddShot(int32_t nKey, int8_t nFaction, int32_t nPower, double x)
    {
        cShot s;
        s.m_nKey = nKey;
        s.m_nFaction = nFaction;
        s.m_Rec.m_nSide = nFaction;
        s.m_Rec.m_nPower = nPower;
        s.m_bIsShot = 1;
        s.m_dX = x;
        s.m_dY = 410;
        s.m_dRight = x + 7;
        s.m_dBottom = 417;
        s.m_nHitWidth = s.m_nHitHeight = 8;
        s.m_nBoxWidth = s.m_nBoxHeight = 8;
        s.UpdateBoxesX();
        s.UpdateBoxesY();
        cShot* lpShot = AddShotToStage(m_State.m_ShotList, s);
        lpShot->m_lpTargetChara = nullptr;
        return lpShot;
    }

    // A shot of a computer-side shooter set up as the launchers set it up, with its top-left at
    // (x, 410): its box is the stage's computer-shot box, centred in the 16-pixel cell.
    cShot* LaunchShot(int32_t nKey, int8_t nFaction, int32_t nPower, int32_t x, int8_t nScale = 1)
    {
        // Side 1 marks the shooter as computer-side, which is what selects the stage's
        // computer-shot box size.
        cChara shooter;
        shooter.m_nSide = 1;
        cEdShot record;
        record.m_nSide = nFaction;
        record.m_bSameSide = 0;
        record.m_nPower = nPower;
        record.m_nSize = nScale;
        ShotLaunch launch;
        launch.m_nX = x;
        launch.m_nY = 410;
        cShot s;
        s.Init(nKey, &shooter, 11, record, launch);
        s.m_lpTargetChara = nullptr;
        return AddShotToStage(m_State.m_ShotList, s);
    }
};

TEST_F(RuleContactTest, TouchingCharactersDamageEachOtherAndBothDeathsAreHandled)
{
    // Each has 3 HP and deals 5, so both drop to zero in the same pass, and both end defeated.
    cChara& g = AddChara(10, 0, 3, 5, 400);
    cChara& i = AddChara(11, 1, 3, 5, 420);
    EXPECT_EQ(ResolveFactionContacts(m_State), 0);
    EXPECT_EQ(g.m_bDefeated, 1);
    EXPECT_EQ(i.m_bDefeated, 1);
}

TEST_F(RuleContactTest, ASurvivorBecomesInvincibleToItsAttacker)
{
    cChara& g = AddChara(10, 0, 10, 0, 400);
    cChara& i = AddChara(11, 1, 10, 4, 420);
    EXPECT_EQ(ResolveFactionContacts(m_State), 0);
    // g deals 0 and i deals 4, so g goes from 10 to 6 and i stays at 10.
    EXPECT_EQ(g.m_nHP, 6);
    EXPECT_EQ(i.m_nHP, 10);
    EXPECT_EQ(g.IsInvincibleTo(11), 1);
    // Invincibility to key 11 blocks the same attacker on the next pass.
    EXPECT_EQ(ResolveFactionContacts(m_State), 0);   // not again while invincible to it
    EXPECT_EQ(g.m_nHP, 6);
}

TEST_F(RuleContactTest, DefeatedAndBlockCharactersTakeNoPartInCharacterContact)
{
    for (int32_t nCase = 0; nCase < 2; ++nCase) {
        SCOPED_TRACE(nCase);
        ClearStageObjects(m_State);
        cChara& g = AddChara(10, 0, 10, 0, 400);
        cChara& i = AddChara(11, 1, 10, 4, 420);
        // Case 0 defeats the attacker and case 1 makes g a block character; either way g keeps its
        // 10 HP.
        if (nCase == 0)
            i.m_bDefeated = 1;
        else
            g.m_Def.m_bCellBox = 1;
        EXPECT_EQ(ResolveFactionContacts(m_State), 0);
        EXPECT_EQ(g.m_nHP, 10);
    }
}

TEST_F(RuleContactTest, ShotsHitCharactersOfOtherFactions)
{
    struct Case {
        int32_t bIsShot;
        int8_t nPierce, nPierceBlock;
        int8_t bBlockChara;
        int8_t nShotPass;
        int32_t nPower;
        int32_t nHPAfter;
        bool bShotGone;
        bool bInHitList;
    };
    // The shot at 404..411 by 410..417 lies inside the character's 400..431, and power 3 takes it
    // from 10 to 7. A shot that stays and hits keeps the character's key in m_lHitKeys.
    const Case cases[] = {
        {1, 0, 0, 0, 0, 3, 7, true, false},    // an ordinary shot vanishes on its hit
        {1, 1, 0, 0, 0, 3, 7, false, true},    // piercing
        {1, 1, 0, 1, 0, 3, 7, true, false},    // pierces characters, not block characters
        {1, 0, 1, 1, 0, 3, 7, false, true},
        {0, 0, 0, 0, 0, 3, 7, false, true},    // a sword passes through and remembers
        {1, 0, 0, 0, 0, 0, 10, false, false},  // no power, impact or item: no damage, no vanish
        {1, 0, 0, 0, 2, 3, 10, false, false},  // shots pass through this character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bIsShot << int(c.nPierce) << int(c.nPierceBlock)
                                        << int(c.bBlockChara) << int(c.nShotPass) << c.nPower);
        ClearStageObjects(m_State);
        cChara& k = AddChara(10, 1, 10, 0, 400);
        k.m_Def.m_bCellBox = c.bBlockChara;
        // An m_Def.m_nInvincible of 2 lets shots through without damage, as the last row shows.
        k.m_Def.m_nInvincible = c.nShotPass;
        cShot* s = AddShot(20, 0, c.nPower, 404);
        s->m_bIsShot = c.bIsShot;
        s->m_Rec.m_bPierceCharas = c.nPierce;
        s->m_Rec.m_bPierceBlockCharas = c.nPierceBlock;
        EXPECT_EQ(ResolveFactionContacts(m_State), 0);
        EXPECT_EQ(k.m_nHP, c.nHPAfter);
        EXPECT_EQ(s->m_bGone != 0, c.bShotGone);
        EXPECT_EQ(std::count(s->m_lHitKeys.begin(), s->m_lHitKeys.end(), 10), c.bInHitList ? 1 : 0);
    }
}

// A shot hits with its shot box, not with its whole cell: the stage's 4 x 4 box of a shot at
// (400, 410) covers 406..409 across and 416..419 down (twice that, from 412, at scale 2).
TEST_F(RuleContactTest, ShotsHitWithTheirShotBoxOnly)
{
    g_Stage.m_nCharaShotBoxWidth = 4;
    g_Stage.m_nCharaShotBoxHeight = 4;
    struct Case {
        int8_t nScale;
        double dLeft, dTop;   // the 32 x 32 shot box of the character
        bool bHit;
    };
    // A 32-wide box at left 375 ends at 406, the shot box's first column, while at 374 it ends at
    // 405 and misses. Tops of 385 and 384 give bottoms of 416 and 415 in the same way.
    const Case cases[] = {
        {1, 412, 400, false},   // over the cell, right of the box
        {1, 409, 400, true},
        {1, 374, 400, false},   // left of the box
        {1, 375, 400, true},
        {1, 400, 420, false},   // below the box
        {1, 400, 419, true},
        {1, 400, 384, false},   // above it
        {1, 400, 385, true},
        {2, 419, 400, true},    // scaled: 412..419
        {2, 420, 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << int(c.nScale) << " at " << c.dLeft << ", " << c.dTop);
        ClearStageObjects(m_State);
        cChara& k = AddChara(10, 1, 10, 0, 0);
        k.m_ShotBox.m_dLeft = c.dLeft;
        k.m_ShotBox.m_dRight = c.dLeft + 31;
        k.m_ShotBox.m_dTop = c.dTop;
        k.m_ShotBox.m_dBottom = c.dTop + 31;
        cShot* s = LaunchShot(20, 0, 3, 400, c.nScale);
        EXPECT_EQ(ResolveFactionContacts(m_State), 0);
        EXPECT_EQ(k.m_nHP, c.bHit ? 7 : 10);
        EXPECT_EQ(s->m_bGone != 0, c.bHit);
    }
}

// Breakable shots meet with their shot boxes too: cells that overlap are not enough.
TEST_F(RuleContactTest, ShotsCancelOnlyWhereTheirShotBoxesMeet)
{
    g_Stage.m_nCharaShotBoxWidth = 4;
    g_Stage.m_nCharaShotBoxHeight = 4;
    for (int32_t nGap : {8, 3}) {
        SCOPED_TRACE(nGap);
        ClearStageObjects(m_State);
        cShot* a = LaunchShot(20, 0, 1, 400);
        // With a gap of 3, b's box spans 409..412 and shares column 409 with a's 406..409. With a
        // gap of 8 it starts at 414 and misses, although both 8-pixel cells overlap.
        cShot* b = LaunchShot(21, 1, 1, 400 + nGap);   // boxes 406..409 and 406 + gap..
        a->m_Rec.m_bBreakable = b->m_Rec.m_bBreakable = 1;
        a->m_Rec.m_nVanish = b->m_Rec.m_nVanish = 1;
        EXPECT_EQ(ResolveFactionContacts(m_State), 0);
        // Equal vanish values mean that a meeting removes both shots.
        EXPECT_EQ(a->m_bGone != 0, nGap < 4);
        EXPECT_EQ(b->m_bGone != 0, nGap < 4);
    }
}

TEST_F(RuleContactTest, SwordsHitEachCharacterOnce)
{
    cChara& k = AddChara(10, 1, 10, 0, 400);
    cShot* sword = AddShot(20, 0, 1, 404);
    sword->m_bIsShot = 0;
    for (int32_t n = 0; n < 3; ++n) {
        // Invincibility is cleared each round, so only the sword's hit list stops repeat hits: 10
        // - 1 = 9 after three rounds.
        k.m_nInvincible = 0;
        EXPECT_EQ(ResolveFactionContacts(m_State), 0);
    }
    EXPECT_EQ(k.m_nHP, 9);
}

TEST_F(RuleContactTest, OnScreenOnlyContactLeavesOutObjectsOffScreen)
{
    // With this option on, only objects marked on screen take part in contact.
    g_Stage.m_bPlayOption93 = 1;
    cChara& g = AddChara(10, 0, 10, 0, 400);
    cChara& i = AddChara(11, 1, 10, 4, 420);
    cShot* s = AddShot(20, 2, 1, 404);
    g.m_bOnScreen = 1;
    EXPECT_EQ(ResolveFactionContacts(m_State), 0);
    // i is still off screen, so g is untouched.
    EXPECT_EQ(g.m_nHP, 10);
    i.m_bOnScreen = 1;
    EXPECT_EQ(ResolveFactionContacts(m_State), 0);
    EXPECT_EQ(g.m_nHP, 6);
    EXPECT_EQ(s->m_bGone, 0);   // the shot is off screen
    s->m_bOnScreen = 1;
    // Invincibility from the previous hit is cleared so that only the shot's screen state decides
    // this pass.
    g.m_nInvincible = 0;
    i.m_nInvincible = 0;
    EXPECT_EQ(ResolveFactionContacts(m_State), 0);
    EXPECT_EQ(s->m_bGone, 1);
}

TEST_F(RuleContactTest, ShotsAreTestedOnlyOnTheSubStepsOfTheirMask)
{
    g_Stage.m_nCollisionLevel = 1;
    // At collision level 1 the sub-step indexes the mask from 1: sub-step 1 reads entry 0 (1,
    // tested) and sub-step 2 reads entry 1 (0, skipped).
    m_State.m_vShotTestMask = {1, 0};
    cChara& k = AddChara(10, 1, 10, 0, 400);
    AddShot(20, 0, 1, 404);
    m_State.m_nSubStep = 2;
    EXPECT_EQ(ResolveFactionContacts(m_State), 0);
    EXPECT_EQ(k.m_nHP, 10);
    m_State.m_nSubStep = 3;   // past the mask: no test rather than a read outside it
    EXPECT_EQ(ResolveFactionContacts(m_State), 0);
    EXPECT_EQ(k.m_nHP, 10);
    m_State.m_nSubStep = 1;
    EXPECT_EQ(ResolveFactionContacts(m_State), 0);
    EXPECT_EQ(k.m_nHP, 9);
}

TEST_F(RuleContactTest, BreakableShotsCancelByTheirVanishValues)
{
    struct Case {
        int8_t bBreakA, bBreakB, nVanishA, nVanishB;
        bool bGoneA, bGoneB;
    };
    // Shots at 404..411 and 406..413 of factions 0 and 1 overlap. When both are breakable, the
    // lower vanish value is destroyed and equal values destroy both. When only one is breakable,
    // it alone is destroyed whatever the values.
    const Case cases[] = {
        {1, 1, 3, 3, true, true},   // equal values destroy each other
        {1, 1, 2, 5, true, false},
        {1, 1, 5, 2, false, true},
        {1, 0, 9, 1, true, false},  // only the breakable one is destroyed
        {0, 1, 1, 9, false, true},
        {0, 0, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.bBreakA) << int(c.bBreakB) << int(c.nVanishA)
                                        << int(c.nVanishB));
        ClearStageObjects(m_State);
        cShot* a = AddShot(20, 0, 1, 404);
        cShot* b = AddShot(21, 1, 1, 406);
        a->m_Rec.m_bBreakable = c.bBreakA;
        b->m_Rec.m_bBreakable = c.bBreakB;
        a->m_Rec.m_nVanish = c.nVanishA;
        b->m_Rec.m_nVanish = c.nVanishB;
        EXPECT_EQ(ResolveFactionContacts(m_State), 0);
        EXPECT_EQ(a->m_bGone != 0, c.bGoneA);
        EXPECT_EQ(b->m_bGone != 0, c.bGoneB);
    }
}

TEST_F(RuleContactTest, KillCharacterOutcomes)
{
    // Player one is not marked defeated; the code 2 reports the death.
    EXPECT_EQ(KillCharacter(&Player[0]), 2);
    EXPECT_EQ(Player[0].m_bDefeated, 0);
    cChara& c = AddChara(10, 1, 0, 0, 400);
    EXPECT_EQ(KillCharacter(&c), 0);
    EXPECT_EQ(c.m_bDefeated, 1);
    // A second kill of the same character and a null pointer both give 0.
    EXPECT_EQ(KillCharacter(&c), 0);
    EXPECT_EQ(KillCharacter(nullptr), 0);
}

TEST_F(RuleContactTest, PendingDeathsRemoveTheDeadUnlessKept)
{
    for (int32_t bKeep : {0, 1}) {
        SCOPED_TRACE(bKeep);
        ClearStageObjects(m_State);
        // m_bSwitch272 keeps defeated characters stored instead of removing them.
        g_System.m_bSwitch272 = bKeep;
        cChara& dead = AddChara(10, 1, 0, 5, 400);
        // A removed character is cleared out without being counted as defeated.
        cChara& removed = AddChara(11, 1, 10, 0, 600);
        removed.m_bRemoved = 1;
        cChara& alive = AddChara(12, 2, 10, 0, 800);
        // Targets that point at the dead character are cleared, so nothing keeps a pointer to it.
        alive.SetTarget(&dead);
        m_State.m_bDeathPending = 1;
        EXPECT_EQ(ProcessPendingDeaths(m_State), 0);
        EXPECT_EQ(m_State.m_bDeathPending, 0);
        EXPECT_EQ(dead.m_bDefeated, 1);
        EXPECT_EQ(dead.m_bGone, bKeep ? 0 : 1);
        EXPECT_EQ(removed.m_bGone, 1);
        EXPECT_EQ(removed.m_bDefeated, 0);
        EXPECT_EQ(alive.m_lpTarget, nullptr);
        // Kept, the dead and alive characters remain (2); otherwise only the alive one does (1).
        EXPECT_EQ(CharaList.Count(), bKeep ? 2 : 1);
        // A kept defeated character stays for its display and takes no part in contacts.
        EXPECT_EQ(ProcessPendingDeaths(m_State), 0);
        EXPECT_EQ(CharaList.Count(), bKeep ? 2 : 1);
        EXPECT_EQ(ResolveFactionContacts(m_State), 0);
        EXPECT_EQ(alive.m_nHP, 10);
        // The kept object is swept so the next case starts from freed storage.
        SweepStageObjects(m_State);
    }
}

TEST_F(RuleContactTest, PendingDeathOfPlayerOneEndsTheFrame)
{
    Player[0].m_nHP = 0;
    // Player one with no HP is defeated, and the code 1 tells the caller to end the frame.
    EXPECT_EQ(ProcessPendingDeaths(m_State), 1);
    EXPECT_EQ(Player[0].m_bDefeated, 1);
}

TEST_F(RuleContactTest, MoveBlocksKeepPushingForOneFrameAfterLeaving)
{
    // With more than one sub-step per frame, the carry-over after leaving the block is visible.
    g_Stage.SetSpeedLevel(3);
    const int32_t N = g_Stage.m_nSubSteps;
    ASSERT_GT(N, 1);
    cHero& hero = Player[0];
    BLOCKCELL& cell = BlockMap[BlockMap.IndexOf(12, 13)];
    cell.m_Block.m_nHit = 1;
    cell.m_Block.m_nEffect = 5;
    cell.m_Block.m_nEffectValue = 6;
    // Effect value 6 gives 6 × 0.1 = 0.6 a frame, spread as 0.6 / N per sub-step.
    const double v = 6 * 0.1 / N;
    hero.m_lpStandBlock = &cell;
    hero.m_dAccelX = -1.0;
    EXPECT_EQ(ApplyContactAction(&hero), 0);
    EXPECT_DOUBLE_EQ(hero.m_dSpeedX, v);
    EXPECT_EQ(hero.m_dAccelX, 0.0);
    // The first call sets the sub-step countdown to N - 1 and clears the walker's own
    // acceleration.
    EXPECT_EQ(hero.m_nFloorTime, N - 1);
    hero.m_lpStandBlock = nullptr;
    for (int32_t i = 1; i < N; ++i) ApplyContactAction(&hero);
    // With no standing block, the remaining N - 1 calls keep adding v, reaching the full 0.6.
    EXPECT_DOUBLE_EQ(hero.m_dSpeedX, v * N);
    EXPECT_EQ(hero.m_nFloorTime, 0);
    EXPECT_EQ(hero.m_dSpeedY, 1.0);   // pressed back so that the block acts again
    ApplyContactAction(&hero);
    // With the countdown at 0, a further call adds nothing.
    EXPECT_DOUBLE_EQ(hero.m_dSpeedX, v * N);
}

TEST_F(RuleContactTest, ContactActionsOfTheStandingBlock)
{
    cHero& hero = Player[0];
    BLOCKCELL& cell = BlockMap[BlockMap.IndexOf(12, 13)];
    cell.m_Block.m_nHit = 1;
    hero.m_lpStandBlock = &cell;

    // Effect 1 sets a jump of m_nEffectValue half blocks; the hold time is the frames to the apex
    // of that speed, and the ready flag is used up.
    cell.m_Block.m_nEffect = 1;   // jump of 4 half blocks
    cell.m_Block.m_nEffectValue = 4;
    hero.m_bJumpReady = 1;
    ApplyContactAction(&hero);
    EXPECT_EQ(hero.m_dSpeedY, JumpSpeedForHalfBlocks(4, &hero));
    EXPECT_EQ(hero.m_nJumpHeld, FramesToApex(hero.m_dSpeedY));
    EXPECT_EQ(hero.m_bJumping + hero.m_bJumpEnded, 2);
    EXPECT_EQ(hero.m_bJumpReady, 0);

    cell.m_Block.m_nEffect = 2;   // no jumping
    ApplyContactAction(&hero);
    EXPECT_EQ(hero.m_bNoJump, 1);
    cell.m_Block.m_nEffect = 0;
    ApplyContactAction(&hero);
    EXPECT_EQ(hero.m_bNoJump, 0);

    // Effect 3 scales the horizontal speed by m_nEffectValue percent: 2.0 × 50 % = 1.0.
    cell.m_Block.m_nEffect = 3;   // speed 50 %
    cell.m_Block.m_nEffectValue = 50;
    hero.m_dSpeedX = 2.0;
    ApplyContactAction(&hero);
    EXPECT_EQ(hero.m_dSpeedX, 1.0);

    // A block that does not hit the hero's faction does nothing; neither does a flying hero.
    hero.m_nFloorTime = 0;
    // A block whose m_nHitExcept is the hero's faction does not hit the hero, so its effect is
    // skipped.
    cell.m_Block.m_nHitExcept = static_cast<int8_t>(hero.m_nFaction);
    ApplyContactAction(&hero);
    EXPECT_EQ(hero.m_dSpeedX, 1.0);
    cell.m_Block.m_nHitExcept = -1;
    hero.m_bFlying = 1;
    ApplyContactAction(&hero);
    EXPECT_EQ(hero.m_dSpeedX, 1.0);
}

TEST_F(RuleContactTest, BlockItemsWaitASecondUnlessAnotherBlockIsLandedOn)
{
    // Palette entry 1 exists, so item index 1 names something; index 9, used at the end, does not.
    g_Stage.m_vPaletteItem.assign(2, cEdItem());
    g_Stage.m_vPaletteItem[1].m_nGraphicIndex = 5;
    cHero& hero = Player[0];
    BLOCKCELL& first = BlockMap[BlockMap.IndexOf(12, 13)];
    BLOCKCELL& second = BlockMap[BlockMap.IndexOf(13, 13)];
    for (BLOCKCELL* lpCell : {&first, &second}) {
        lpCell->m_Block.m_nHit = 1;
        lpCell->m_Block.m_nItemFrom = 2;
        lpCell->m_Block.m_nItem = 1;
    }
    const int32_t N = g_Stage.m_nSubSteps;
    hero.m_lpStandBlock = hero.m_lpLandBlock = hero.m_lpPrevStandBlock = &first;
    EXPECT_EQ(TakeBlockItem(&hero), 0);
    // Taking starts a wait of N × 60 - 1 sub-steps that counts down by one per call.
    EXPECT_EQ(hero.m_bBlockItemTaken, N * 60 - 1);
    EXPECT_EQ(TakeBlockItem(&hero), 0);
    EXPECT_EQ(hero.m_bBlockItemTaken, N * 60 - 2);
    hero.m_lpStandBlock = hero.m_lpLandBlock = &second;
    hero.m_dSpeedY = 0.0;
    // Landing on a different block clears the wait and sets the downward speed to 1.0.
    EXPECT_EQ(TakeBlockItem(&hero), 0);
    EXPECT_EQ(hero.m_bBlockItemTaken, 0);
    EXPECT_EQ(hero.m_dSpeedY, 1.0);
    hero.m_lpPrevStandBlock = &second;
    EXPECT_EQ(TakeBlockItem(&hero), 0);   // taken at once from the new block
    // Once the previous standing block is the new one, its item is taken at once and the wait
    // restarts.
    EXPECT_EQ(hero.m_bBlockItemTaken, N * 60 - 1);
    hero.m_bAirborne = 1;
    // Being airborne clears the wait.
    EXPECT_EQ(TakeBlockItem(&hero), 0);
    EXPECT_EQ(hero.m_bBlockItemTaken, 0);
    // An item index outside the palette names nothing.
    hero.m_bAirborne = 0;
    first.m_Block.m_nItem = 9;
    hero.m_lpStandBlock = hero.m_lpPrevStandBlock = hero.m_lpLandBlock = &first;
    // Item 9 is past the palette's two entries, so no wait starts.
    EXPECT_EQ(TakeBlockItem(&hero), 0);
    EXPECT_EQ(hero.m_bBlockItemTaken, 0);
}

}  // namespace
