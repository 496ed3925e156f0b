// Block characters: side pushes, squeezing and crushing, landing and riding, head bumps, the
// flying modes, and the hero collecting items by touch.
#include <gtest/gtest.h>

#include <algorithm>

#include "objects/Chara.h"
#include "objects/Hero.h"
#include "objects/Item.h"
#include "stage/BlockCharaRules.h"
#include "stage/CharaList.h"
#include "stage/ItemList.h"
#include "tests/play/ObjectCoreSupport.h"

namespace {

// Exercises the block-character rules on one walker, m_Chara (key 100, side 1), against block
// characters appended to CharaList with AddBlock, and then item pickup by the hero. A typical test
// clears the stage objects, appends blocks, calls Place so the walker's previous box equals its
// box, adjusts speeds or the previous box by hand, and calls Push. It checks the returned code (0
// when the walker survives, 2 when it is caught), and the position, contact flags, riding state
// and speeds left behind. BlockMap is cleared in SetUp, so only a cell a test sets itself can stop
// motion.
class RuleBlockCharaTest : public cObjectCoreFixture {
public:
    void SetUp() override
    {
        cObjectCoreFixture::SetUp();
        // With every cell empty, only block characters can stop the walker; the head-bump test
        // sets one cell back on purpose.
        BlockMap.ClearCells();
        m_Chara.m_nKey = 100;
        m_Chara.m_nSide = 1;
    }
    // A block character at rest whose previous box is its box.
    static cChara& AddBlock(int32_t nKey, double x, double y, int32_t w = 32, int32_t h = 32)
    {
        cChara b;
        // m_bCellBox is what makes a character a block character; the walker test appends one
        // without it, and that one does not push.
        b.m_Def.m_bCellBox = 1;
        b.m_nKey = nKey;
        b.m_bAppeared = 1;
        // Previous and current boxes match, so the block has no displacement of its own until a
        // test shifts m_dX and m_dRight by hand.
        b.m_dX = b.m_dPrevX = x;
        b.m_dY = b.m_dPrevY = y;
        // Edges are inclusive: a 32-wide block at 420 spans 420..451.
        b.m_dRight = b.m_dPrevRight = x + w - 1;
        b.m_dBottom = b.m_dPrevBottom = y + h - 1;
        // The returned reference is to the stored copy, so later edits by the test reach the
        // object the rules read.
        return CharaList.Append(b);
    }
    void Place(double x, double y)
    {
        m_Chara.SetBox(x, y);
        m_Chara.OnMovedX();
        m_Chara.OnMovedY();
        // Saving last makes previous equal current, so the push sees no motion unless a test
        // rewrites m_dPrevY afterwards.
        m_Chara.SavePreviousPosition();
    }
    int32_t Push() { return PushByBlockCharacters(&m_Chara, CharaList); }
    cCoreTestChara m_Chara;
};

TEST_F(RuleBlockCharaTest, WalkingIntoABlockCharacterStopsHalfAPixelShort)
{
    struct Case {
        double dBlockX, dSpeedX, dExpectedX;
        int32_t bLeft, bRight;
    };
    // Moving right into a block at 420, flush would be 420 - 32 = 388, so the walker ends at 387.5
    // touching on the right. Moving left from a block whose right edge is 380 + 31 = 411, flush
    // would be 412, so it ends at 412.5 touching on the left.
    const Case cases[] = {{420, 1.0, 420 - 32 - 0.5, 0, 1}, {380, -1.0, 380 + 31 + 1.5, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dBlockX);
        ClearStageObjects(m_State);
        AddBlock(1, c.dBlockX, 400);
        Place(400, 400);
        // Flags are reset so that each case reads only what this push set.
        m_Chara.ClearContactFlags();
        m_Chara.m_bBumped = 0;
        m_Chara.m_dSpeedX = c.dSpeedX;
        EXPECT_EQ(Push(), 0);
        EXPECT_EQ(m_Chara.m_dX, c.dExpectedX);
        EXPECT_EQ(m_Chara.m_bContactLeft, c.bLeft);
        EXPECT_EQ(m_Chara.m_bContactRight, c.bRight);
        EXPECT_EQ(m_Chara.m_bBumped, 1);
    }
}

// Block characters stored, removed or freed between two pushes count, or stop counting, at the
// next push: an ordinary character, then a block ahead, the block removed (still stored), the
// storage freed, another block behind.
TEST_F(RuleBlockCharaTest, BlockCharactersStoredOrRemovedBetweenPushesCountAtOnce)
{
    ClearStageObjects(m_State);
    cChara walker;
    walker.m_nKey = 5;
    walker.m_bAppeared = 1;
    walker.m_dX = walker.m_dPrevX = 400;
    walker.m_dY = walker.m_dPrevY = 400;
    walker.m_dRight = walker.m_dPrevRight = 431;
    walker.m_dBottom = walker.m_dPrevBottom = 431;
    // An ordinary character over the walker's own box; the first push shows it stops nothing.
    CharaList.Append(walker);
    auto pushFrom400 = [&](double dSpeedX) {
        Place(400, 400);
        m_Chara.ClearContactFlags();
        m_Chara.m_dSpeedX = dSpeedX;
        EXPECT_EQ(Push(), 0);
        return m_Chara.m_dX;
    };
    EXPECT_EQ(pushFrom400(1.0), 400);   // an ordinary character pushes nobody
    cChara& ahead = AddBlock(1, 420, 400);
    EXPECT_EQ(pushFrom400(1.0), 420 - 32 - 0.5);
    // Removal takes effect at the next push even though the block is still stored until the sweep.
    RemoveEnemy(ahead);
    EXPECT_EQ(pushFrom400(1.0), 400);
    SweepStageObjects(m_State);
    EXPECT_EQ(pushFrom400(1.0), 400);
    // A new block at 380 behind the walker counts at once when the walker moves left into it.
    AddBlock(2, 380, 400);
    EXPECT_EQ(pushFrom400(-1.0), 380 + 31 + 1.5);
}

TEST_F(RuleBlockCharaTest, CaughtBetweenTwoBlockCharactersIsDeath)
{
    AddBlock(1, 380, 400);
    AddBlock(2, 420, 400);
    Place(400, 400);
    // Blocks at 380..411 and 420..451 overlap both sides of the walker's 400..431, so neither side
    // can push it free and the code is 2.
    EXPECT_EQ(Push(), 2);
}

TEST_F(RuleBlockCharaTest, UpperHalfCaughtFromBothSidesGoesUnderTheFirst)
{
    // Both blocks are 10 high (rows 400..409) and catch only the walker's top rows. The walker is
    // moved to row 410, just below them, with x unchanged and no side contact.
    AddBlock(1, 380, 400, 32, 10);
    AddBlock(2, 420, 400, 32, 10);
    Place(400, 400);
    EXPECT_EQ(Push(), 0);
    EXPECT_EQ(m_Chara.m_dX, 400.0);
    EXPECT_EQ(m_Chara.m_dY, 410.0);
    EXPECT_EQ(m_Chara.m_bContactLeft + m_Chara.m_bContactRight, 0);
    EXPECT_EQ(m_Chara.m_bJumping, 1);
}

TEST_F(RuleBlockCharaTest, FallingOntoABlockCharacterLandsAndRides)
{
    struct Case {
        double dY, dPrevY;   // a shallow landing (feet only) and a fast one (upper half)
    };
    // The walker ends at 368 = 400 - 32 in both cases: first from a previous top of 370 to 380,
    // then from 380 to 395.
    for (const Case& c : {Case{380, 370}, Case{395, 380}}) {
        SCOPED_TRACE(c.dY);
        ClearStageObjects(m_State);
        cChara& b = AddBlock(7, 400, 400);
        Place(400, c.dY);
        // Rewritten after Place so that the push sees downward motion from the previous box.
        m_Chara.m_dPrevY = c.dPrevY;
        m_Chara.m_dPrevBottom = c.dPrevY + 31;
        m_Chara.m_bRiding = 0;
        m_Chara.m_dSpeedY = 3.0;
        EXPECT_EQ(Push(), 0);
        EXPECT_EQ(m_Chara.m_dY, 368.0);
        EXPECT_EQ(m_Chara.m_dSpeedY, 0.0);
        EXPECT_EQ(m_Chara.m_bRiding, 1);
        EXPECT_EQ(m_Chara.m_nRiddenKey, 7);

        // Standing on it, the ride goes on; the rider follows its displacement.
        m_Chara.SavePreviousPosition();
        // Still resting on the block's top, the second push keeps the ride.
        EXPECT_EQ(Push(), 0);
        EXPECT_EQ(m_Chara.m_bRiding, 1);
        b.m_dX += 3.0;
        b.m_dRight += 3.0;
        m_Chara.m_dSpeedX = 0.0;
        // The block's x is 403 against a previous 400, so the walker is given that displacement,
        // 3.0, as its speed.
        EXPECT_EQ(FollowRiddenCharacter(&m_Chara, CharaList), 0);
        EXPECT_EQ(m_Chara.m_dSpeedX, 3.0);

        // When it has gone from under the feet, the ride ends.
        b.m_dX += 100.0;
        b.m_dRight += 100.0;
        EXPECT_EQ(StillOnRidden(&m_Chara), 0);
        EXPECT_EQ(Push(), 0);
        EXPECT_EQ(m_Chara.m_bRiding, 0);
    }
}

TEST_F(RuleBlockCharaTest, OfTwoBlockCharactersUnderneathTheHigherTopWins)
{
    AddBlock(1, 400, 400);
    // Block 2 at 410..441 has its top at 390 and block 1 at 400; the walker's previous bottom of
    // 391 came from above both.
    AddBlock(2, 410, 390);
    Place(400, 370);
    m_Chara.m_dPrevY = 360;
    m_Chara.m_dSpeedY = 1.0;
    EXPECT_EQ(Push(), 0);
    // It lands on the higher top: 390 - 32 = 358.
    EXPECT_EQ(m_Chara.m_dY, 390.0 - 32);
    EXPECT_EQ(m_Chara.m_nRiddenKey, 2);
}

TEST_F(RuleBlockCharaTest, HeadBumpByARisingBlockCharacterUnlessBlocked)
{
    for (int8_t nHit : {int8_t(0), int8_t(1)}) {
        SCOPED_TRACE(int(nHit));
        ClearStageObjects(m_State);
        // The cell at (13, 13) is made solid or empty before the block rises into the walker.
        BlockMap[BlockMap.IndexOf(13, 13)].m_Block.m_nHit = nHit;
        cChara& b = AddBlock(1, 400, 380);
        b.m_dSpeedY = -2.0;
        Place(400, 405);
        m_Chara.m_dSpeedY = -3.0;
        EXPECT_EQ(Push(), 0);
        // With the cell empty, the block's bottom at 411 puts the walker at 412 and hands it the
        // block's speed of -2. With the cell solid, the walker is left at 405 with its own speed
        // of -3.
        EXPECT_EQ(m_Chara.m_dY, nHit == 0 ? 412.0 : 405.0);
        EXPECT_EQ(m_Chara.m_dSpeedY, nHit == 0 ? -2.0 : -3.0);
    }
}

TEST_F(RuleBlockCharaTest, FlyingModes)
{
    struct Case {
        int8_t nMode;
        int32_t nResult;
        double dExpectedX;
    };
    // Mode 0 lets the flier pass through. Mode 1 pushes it out flush, to 388 with no half-pixel
    // gap. Mode 2 returns 2 and leaves x unchanged.
    const Case cases[] = {{0, 0, 400}, {1, 0, 420 - 32}, {2, 2, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.nMode));
        ClearStageObjects(m_State);
        AddBlock(1, 420, 400);
        Place(400, 400);
        m_Chara.ClearContactFlags();
        m_Chara.m_bFlying = 1;
        m_Chara.m_nBlockMode = c.nMode;
        EXPECT_EQ(Push(), c.nResult);
        EXPECT_EQ(m_Chara.m_dX, c.dExpectedX);
        const double aBox[4] = {400, 400, 431, 431};
        // The block covers only the box's right corners, so this is not a crush in any mode.
        EXPECT_EQ(CrushedByBlockCharacters(&m_Chara, aBox), 0);
    }
}

TEST_F(RuleBlockCharaTest, CrushedWhenEveryCornerIsInsideABlockCharacter)
{
    // This block spans x 380..419 and y 380..459, so it covers both corners at x 400 but neither
    // at x 431.
    AddBlock(1, 380, 380, 40, 80);   // covers the left corners
    Place(400, 400);
    const double aStart[4] = {400, 400, 431, 431};
    EXPECT_EQ(CrushedByBlockCharacters(&m_Chara, aStart), 0);
    // The second block spans x 425..464, which puts all four corners of 400..431 inside some
    // block.
    AddBlock(2, 425, 380, 40, 80);   // and the right ones
    EXPECT_EQ(CrushedByBlockCharacters(&m_Chara, aStart), 1);
    // A corner counts when it is inside at the start or now.
    const double aElsewhere[4] = {0, 0, 31, 31};
    // The start box at 0..31 is covered by no block, yet the current box still is, so the result
    // stays 1.
    EXPECT_EQ(CrushedByBlockCharacters(&m_Chara, aElsewhere), 1);
    // Of the two blocks that reach below the walker, key 1 is the one reported.
    EXPECT_EQ(FindBlockCharacterBelow(&m_Chara)->m_nKey, 1);
}

// Runs CollectItems and TakeItem for Player[0] over items appended to ItemList.
class RuleItemPickupTest : public cObjectCoreFixture {
public:
    void SetUp() override
    {
        cObjectCoreFixture::SetUp();
        Player[0].m_nHP = 10;   // item commands end in a death for a hero without HP
    }
    // Items are 28 x 28 with their top-left at (x, 400). Take mode 0 is taken on touch, mode 1 is
    // only recorded in m_lTouchedItems while touched, and mode 2 is never taken.
    static cItem& AddItem(int32_t nKey, int8_t nTakeMode, double x)
    {
        cItem item;
        item.m_nKey = nKey;
        item.m_bAppeared = 1;
        item.m_Rec.m_nGraphicIndex = 3;
        item.m_Rec.m_nTakeMode = nTakeMode;
        item.m_dX = x;
        item.m_dY = 400;
        item.m_dRight = x + 27;
        item.m_dBottom = 427;
        return ItemList.Append(item);
    }
    // A 16 x 16 box: at 410 it spans 410..425 and overlaps items at 400..427; at 500 it overlaps
    // none.
    static void SetItemBox(cHero& hero, double x)
    {
        hero.m_ItemBox.m_dLeft = x;
        hero.m_ItemBox.m_dTop = 400;
        hero.m_ItemBox.m_dRight = x + 15;
        hero.m_ItemBox.m_dBottom = 415;
    }
};

TEST_F(RuleItemPickupTest, TouchTakesItemsByTheirTakeMode)
{
    cHero& hero = Player[0];
    cItem& once = AddItem(1, 0, 400);
    cItem& again = AddItem(2, 1, 400);
    cItem& never = AddItem(3, 2, 400);
    // Not appeared and carried items are both skipped even though their boxes overlap the hero's.
    cItem& hidden = AddItem(4, 0, 400);
    hidden.m_bAppeared = 0;
    cItem& carried = AddItem(5, 0, 400);
    carried.m_bCarried = 1;
    SetItemBox(hero, 410);
    auto touching = [&](int32_t nKey) {
        return std::count(hero.m_lTouchedItems.begin(), hero.m_lTouchedItems.end(), nKey);
    };

    EXPECT_EQ(CollectItems(&hero), 0);
    EXPECT_EQ(once.m_bGone, 1);
    EXPECT_EQ(again.m_bGone + never.m_bGone + hidden.m_bGone + carried.m_bGone, 0);
    // The take-again item is recorded as touched instead of being marked gone.
    EXPECT_EQ(touching(2), 1);
    EXPECT_EQ(touching(3) + touching(4) + touching(5), 0);

    // Standing on an item that can be taken again does not take it again...
    EXPECT_EQ(CollectItems(&hero), 0);
    EXPECT_EQ(touching(2), 1);
    // ...until the hero has left it.
    SetItemBox(hero, 500);
    EXPECT_EQ(CollectItems(&hero), 0);
    EXPECT_EQ(touching(2), 0);
    // Four of the five stored items remain; only the item taken once has left the list.
    EXPECT_EQ(ItemList.Count(), 4);
}

TEST_F(RuleItemPickupTest, NothingIsTakenFromAnEmptySlot)
{
    cItem item;
    item.m_bAppeared = 1;
    // A default item, a null item and a null hero each give 0.
    EXPECT_EQ(TakeItem(&item, &Player[0]), 0);
    EXPECT_EQ(TakeItem(nullptr, &Player[0]), 0);
    EXPECT_EQ(TakeItem(&item, nullptr), 0);
}

}  // namespace
