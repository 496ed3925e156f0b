/*
 * Tests the stored form of move and shot records against block layout tables, where each entry
 * gives element size, element count and the first version that stores the block. LayoutBody writes
 * a body for one version from such a table, and BlockOffset finds where a block starts in it. A
 * value function puts the same number into every element of block i, so each test can compare
 * saved bytes, patch one block, or load an older version and see which members got stored values
 * and which were migrated. The shot tests use a fixture that stubs the database count hook and
 * restores the hooks afterwards.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "data/EdMove.h"
#include "data/EdShot.h"
#include "data/RecordReferences.h"
#include "data/ShotOptionTables.h"
#include "tests/data/RecordTestUtil.h"

namespace {

// The stored layout, block by block: element size, element count, first version.
struct Block {
    // Bytes per element; any size other than 1, 2 or 4 is written as a double, which the layouts
    // use only as 8.
    int nSize;
    int nCount;
    // Version from which the block is stored; files of older versions leave it out entirely.
    uint32_t nFrom;
};

// 32 blocks; blocks 4 (from 158), 19 and 31 (from 162) and 25 (from 159) are versioned, and block
// 30 is the one double.
const std::vector<Block> kMoveLayout = {
    {1, 1, 0}, {1, 1, 0}, {2, 1, 0}, {2, 1, 0}, {1, 1, 158}, {1, 1, 0}, {1, 1, 0}, {2, 1, 0},
    {2, 1, 0}, {2, 1, 0}, {2, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0},
    {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 162}, {1, 1, 0}, {2, 1, 0}, {2, 1, 0}, {2, 1, 0},
    {2, 1, 0}, {1, 1, 159}, {2, 1, 0}, {2, 1, 0}, {1, 1, 0}, {2, 1, 0}, {8, 1, 0}, {1, 1, 162},
};

// 60 blocks; the versioned ones are 3 (671), 8 (158), 28 (211), 31 to 33 (213), 43 (636) and 54
// (197).
const std::vector<Block> kShotLayout = {
    {1, 1, 0}, {1, 1, 0}, {2, 3, 0}, {1, 1, 671}, {1, 1, 0}, {1, 1, 0}, {2, 1, 0}, {2, 1, 0},
    {1, 1, 158}, {2, 1, 0}, {1, 1, 0}, {1, 1, 0}, {2, 1, 0}, {2, 1, 0}, {2, 1, 0}, {2, 1, 0},
    {1, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0},
    {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {2, 3, 0}, {1, 1, 211}, {2, 1, 0}, {2, 1, 0}, {1, 1, 213},
    {2, 1, 213}, {2, 1, 213}, {2, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 1, 0}, {1, 1, 0}, {2, 1, 0},
    {2, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 636}, {1, 1, 0}, {1, 1, 0}, {4, 1, 0}, {2, 1, 0},
    {1, 1, 0}, {2, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 197}, {1, 1, 0},
    {2, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0},
};

// A body of the given version: block i holds value(i) in each element (doubles: value(i) + 0.5);
// blocks the version lacks are left out.
Bytes LayoutBody(const std::vector<Block>& layout, uint32_t nVersion, int64_t (*value)(size_t))
{
    // Blocks are written into a separate buffer first because the leading count must cover only
    // the blocks present in this version.
    Bytes fields;
    uint32_t nBlocks = 0;
    for (size_t i = 0; i < layout.size(); ++i) {
        if (nVersion < layout[i].nFrom) continue;
        ++nBlocks;
        for (int e = 0; e < layout[i].nCount; ++e) {
            const int64_t v = value(i);
            switch (layout[i].nSize) {
            case 1: AppendU8(fields, static_cast<uint8_t>(v)); break;
            case 2: AppendU16(fields, static_cast<uint16_t>(v)); break;
            case 4: AppendU32(fields, static_cast<uint32_t>(v)); break;
            // A double gets value + 0.5, so block 30 under BlockNumberPlusOne stores 31.5, which
            // the round-trip test expects back.
            default: AppendDouble(fields, static_cast<double>(v) + 0.5); break;
            }
        }
    }
    Bytes body;
    AppendU32(body, nBlocks);
    body.insert(body.end(), fields.begin(), fields.end());
    // Closing zero count after the blocks, which a saved record is expected to write as well.
    AppendU32(body, 0);
    return body;
}

// Byte offset of block n in a body of the given version.
size_t BlockOffset(const std::vector<Block>& layout, uint32_t nVersion, size_t n)
{
    // Starts past the leading four-byte block count. Example: block 30 of the move layout is at 4
    // + 44 = 48 at version 751, and at 45 at version 157, where blocks 4, 19 and 25 (one byte
    // each) are missing.
    size_t nAt = 4;
    for (size_t i = 0; i < n; ++i)
        if (nVersion >= layout[i].nFrom) nAt += static_cast<size_t>(layout[i].nSize * layout[i].nCount);
    return nAt;
}

// Block 0 gets 1, so no block holds 0, and a stored value can't be confused with a member left at
// zero.
int64_t BlockNumberPlusOne(size_t i) { return static_cast<int64_t>(i) + 1; }
// Expected per-block values of a new move record; blocks not listed are zero.
int64_t MoveDefaults(size_t i)
{
    switch (i) {
    case 4: case 5: case 6: case 12: case 15: case 17: return 1;
    case 21: return 10;
    default: return 0;
    }
}
// Blocks 8, 16, 21 and 24 of a new shot record are 1 and all others are 0.
int64_t ShotDefaults(size_t i) { return (i == 8 || i == 16 || i == 21 || i == 24) ? 1 : 0; }

}  // namespace

TEST(MoveRecordTest, NewRecordIsStoredWithItsDefaults)
{
    cEdMove move;
    Bytes expected = LayoutBody(kMoveLayout, 751, MoveDefaults);
    // The inertia factor of a new record is 1.0, not the fixture's 0.5.
    Bytes factor;
    // The fixture writes 0 + 0.5 into block 30, so the expected bytes are patched to the new
    // record's 1.0.
    AppendDouble(factor, 1.0);
    std::copy(factor.begin(), factor.end(), expected.begin() + static_cast<long>(BlockOffset(kMoveLayout, 751, 30)));
    EXPECT_EQ(SaveBody(move), expected);
}

TEST(MoveRecordTest, EveryBlockRoundTripsInItsPlace)
{
    cEdMove move;
    ASSERT_TRUE(LoadBody(move, LayoutBody(kMoveLayout, 751, BlockNumberPlusOne)));
    EXPECT_EQ(move.m_nMode, 1);
    EXPECT_EQ(move.m_nTargetXBlocks, 8);
    EXPECT_EQ(move.m_bKeepFacing, 20);
    EXPECT_EQ(move.m_nSpeed, 22);
    EXPECT_EQ(move.m_nDistanceUnit, 26);
    EXPECT_EQ(move.m_nMaxSpeed, 30);
    EXPECT_EQ(move.m_dInertiaFactor, 31.5);
    EXPECT_EQ(move.m_bNoWalkAnime, 32);
    EXPECT_EQ(SaveBody(move), LayoutBody(kMoveLayout, 751, BlockNumberPlusOne));
}

TEST(MoveRecordTest, InertiaFactorThatIsNotFiniteTakesTheNewRecordsValue)
{
    // In a file of any version, and whatever the record held before it was loaded.
    for (const uint32_t nVersion : {157u, 751u}) {
        const double kInf = std::numeric_limits<double>::infinity();
        for (const double dStored : {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf}) {
            SCOPED_TRACE(std::to_string(nVersion) + " " + std::to_string(dStored));
            Bytes body = LayoutBody(kMoveLayout, nVersion, BlockNumberPlusOne);
            Bytes factor;
            AppendDouble(factor, dStored);
            const long nAt = static_cast<long>(BlockOffset(kMoveLayout, nVersion, 30));
            std::copy(factor.begin(), factor.end(), body.begin() + nAt);
            cEdMove move;
            // A non-default starting value shows that the result comes from the new record's
            // value, not from what the member held.
            move.m_dInertiaFactor = 7.0;
            ASSERT_TRUE(LoadBody(move, body, nVersion));
            EXPECT_EQ(move.m_dInertiaFactor, 1.0);
            // Block 29, just before the double, still loads, so the rejected value doesn't shift
            // the read.
            EXPECT_EQ(move.m_nMaxSpeed, 30);
        }
    }
}

TEST(MoveRecordTest, OldFilesGetTheOptionsTheirVersionLacked)
{
    // Each boundary: the version, and which of blocks 4, 19, 25, 31 hold the stored value.
    struct Case {
        uint32_t nVersion;
        bool bMirror, bKeepFacing, bUnit, bNoWalk;
    };
    // At 157 none of the four versioned blocks is present; each later case adds the blocks whose
    // first version it reaches.
    for (const Case& c : {Case{157, false, false, false, false}, Case{158, true, false, false, false},
                          Case{159, true, false, true, false}, Case{162, true, true, true, true},
                          Case{751, true, true, true, true}}) {
        cEdMove move;
        ASSERT_TRUE(LoadBody(move, LayoutBody(kMoveLayout, c.nVersion, BlockNumberPlusOne), c.nVersion))
            << c.nVersion;
        EXPECT_EQ(move.m_bMirrorAngle, c.bMirror ? 5 : 0) << c.nVersion;
        EXPECT_EQ(move.m_bKeepFacing, c.bKeepFacing ? 20 : 0) << c.nVersion;
        EXPECT_EQ(move.m_nDistanceUnit, c.bUnit ? 26 : 0) << c.nVersion;
        EXPECT_EQ(move.m_bNoWalkAnime, c.bNoWalk ? 32 : 0) << c.nVersion;
        // The blocks after a missing one are still read into their own members.
        EXPECT_EQ(move.m_nRadius, 27) << c.nVersion;
        EXPECT_EQ(move.m_dInertiaFactor, 31.5) << c.nVersion;
    }
}

class ShotRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Effect indices are checked against 60 entries and every other list against 100.
        g_RecordReferences.lpfnDatabaseCount = [](DatabaseList list) {
            return list == DatabaseList::Effect ? 60 : 100;
        };
    }
    // Resetting to default hooks keeps the stub from leaking into other tests.
    void TearDown() override { g_RecordReferences = RecordReferenceHooks(); }
};

TEST_F(ShotRecordTest, NewRecordIsStoredWithItsDefaults)
{
    cEdShot shot;
    EXPECT_EQ(SaveBody(shot), LayoutBody(kShotLayout, 751, ShotDefaults));
}

TEST_F(ShotRecordTest, EveryBlockRoundTripsInItsPlace)
{
    cEdShot shot;
    ASSERT_TRUE(LoadBody(shot, LayoutBody(kShotLayout, 751, BlockNumberPlusOne)));
    EXPECT_EQ(shot.m_nFormationValue[2], 3);
    EXPECT_EQ(shot.m_nTargetChoice, 4);
    EXPECT_EQ(shot.m_nSize, 25);
    EXPECT_EQ(shot.m_nMoveValue[0], 28);
    EXPECT_EQ(shot.m_nRange, 35);
    EXPECT_EQ(shot.m_bRange, 36);
    EXPECT_EQ(shot.m_nPower, 47);
    EXPECT_EQ(shot.m_nEffect, 50);
    EXPECT_EQ(shot.m_nSummonIndex, 57);
    EXPECT_EQ(shot.m_bBlockUndoOnChara, 60);
    EXPECT_EQ(SaveBody(shot), LayoutBody(kShotLayout, 751, BlockNumberPlusOne));
}

TEST_F(ShotRecordTest, OldFilesAreMigratedAtEachBoundary)
{
    // Stored values: block i holds i + 1, so the movement kind (block 26) is 27, not a homing kind.
    struct Case {
        uint32_t nVersion;
        int8_t nMirrorAngle, nSetting54, nHoming, nAccel, nSetting43, nTargetChoice;
    };
    // Values are the stored i + 1 of the block once its version is reached. The homing flag stays
    // 0 at 211 even though block 28 is stored from 211, because before 212 it follows the movement
    // kind instead.
    for (const Case& c : {Case{157, 0, 54, 0, 0, 43, 0}, Case{158, 9, 54, 0, 0, 43, 0},
                          Case{197, 9, 55, 0, 0, 43, 0}, Case{211, 9, 55, 0, 0, 43, 0},
                          Case{212, 9, 55, 29, 0, 43, 0}, Case{213, 9, 55, 29, 32, 43, 0},
                          Case{636, 9, 55, 29, 32, 44, 0}, Case{671, 9, 55, 29, 32, 44, 4}}) {
        cEdShot shot;
        ASSERT_TRUE(LoadBody(shot, LayoutBody(kShotLayout, c.nVersion, BlockNumberPlusOne), c.nVersion))
            << c.nVersion;
        EXPECT_EQ(shot.m_bMirrorAngle, c.nMirrorAngle) << c.nVersion;
        EXPECT_EQ(shot.m_bBreakable, c.nSetting54) << c.nVersion;
        EXPECT_EQ(shot.m_bScreenFixed, c.nHoming) << c.nVersion;
        EXPECT_EQ(shot.m_bAccel, c.nAccel) << c.nVersion;
        EXPECT_EQ(shot.m_nFactionChoice, c.nSetting43) << c.nVersion;
        EXPECT_EQ(shot.m_nTargetChoice, c.nTargetChoice) << c.nVersion;
        EXPECT_EQ(shot.m_nSummonIndex, 57) << c.nVersion;
    }
}

TEST_F(ShotRecordTest, HomingFlagFollowsTheMovementKindBefore212)
{
    for (int8_t nKind = 0; nKind < 10; ++nKind) {
        for (uint32_t nVersion : {200u, 211u, 212u}) {
            cEdShot source;
            source.m_nMoveKind = nKind;
            source.m_bScreenFixed = 0;
            // Saving under an older data version writes that version's layout. The global is
            // restored before the load, which is given its version explicitly.
            g_nDataVersion = nVersion;   // written as that version stores it
            const Bytes body = SaveBody(source);
            g_nDataVersion = 751;
            cEdShot shot;
            ASSERT_TRUE(LoadBody(shot, body, nVersion));
            // Below 212 the flag is set only for movement kinds 4 to 7; from 212 the stored 0 is
            // kept.
            const int8_t nExpected = (nVersion < 212 && nKind >= 4 && nKind <= 7) ? 1 : 0;
            EXPECT_EQ(shot.m_bScreenFixed, nExpected) << int(nKind) << " " << nVersion;
        }
    }
}

TEST_F(ShotRecordTest, SizeAndEffectIndexAreCorrected)
{
    struct Case {
        int8_t nSize;
        int16_t nEffect;
        int8_t nSizeAfter;
        int16_t nEffectAfter;
    };
    // Sizes below 1 become 1. With 60 effects, 59 stays while 60 and -1 become 0, and both saving
    // and loading apply this.
    for (const Case& c : {Case{-3, 59, 1, 59}, Case{0, 60, 1, 0}, Case{2, -1, 2, 0}, Case{1, 0, 1, 0}}) {
        cEdShot shot;
        shot.m_nSize = c.nSize;
        shot.m_nEffect = c.nEffect;
        const Bytes saved = SaveBody(shot);
        EXPECT_EQ(shot.m_nSize, c.nSizeAfter);
        EXPECT_EQ(shot.m_nEffect, c.nEffectAfter);

        // The same values stored raw are corrected by loading.
        Bytes raw = LayoutBody(kShotLayout, 751, ShotDefaults);
        raw[BlockOffset(kShotLayout, 751, 24)] = static_cast<uint8_t>(c.nSize);
        const size_t nEffectAt = BlockOffset(kShotLayout, 751, 49);
        raw[nEffectAt] = static_cast<uint8_t>(c.nEffect);
        // The effect is stored little-endian, low byte first, so -1 becomes 0xFF 0xFF.
        raw[nEffectAt + 1] = static_cast<uint8_t>(static_cast<uint16_t>(c.nEffect) >> 8);
        cEdShot loaded;
        ASSERT_TRUE(LoadBody(loaded, raw));
        EXPECT_EQ(loaded.m_nSize, c.nSizeAfter);
        EXPECT_EQ(loaded.m_nEffect, c.nEffectAfter);
    }
}

TEST(ShotStepValueTest, ClonesAreOffsetAndMirrored)
{
    cEdShot shot;
    shot.m_nOffsetX = 10;
    shot.m_nOffsetXStep = 4;
    shot.m_nOffsetY = -3;
    shot.m_nOffsetYStep = 2;
    shot.m_bMirrorX = 1;
    shot.m_bMirrorY = 0;
    // 10 + 2 × 4 = 18 for the third clone; with the second argument 1 and m_bMirrorX set it is
    // negated to -18.
    EXPECT_EQ(shot.StepValue1(2, 0), 18);
    EXPECT_EQ(shot.StepValue1(2, 1), -18);
    // -3 + 2 × 2 = 1, which stays positive while m_bMirrorY is 0 and becomes -1 once it is set.
    EXPECT_EQ(shot.StepValue2(2, 1), 1);
    shot.m_bMirrorY = 1;
    EXPECT_EQ(shot.StepValue2(2, 1), -1);
}

TEST(ShotOptionTablesTest, DescriptorsBoundEveryKindAndRefuseOthers)
{
    EXPECT_STREQ(ShotFormationParam(3, 1).m_lpName, "列の数");
    EXPECT_EQ(ShotFormationParam(3, 1).m_nMin, 1);
    EXPECT_EQ(ShotFormationParam(5, 0).m_nDefault, 6);
    EXPECT_EQ(ShotMoveParam(4, 1).m_nMax, 999);
    EXPECT_EQ(ShotMoveParam(8, 2).m_nMax, 359);
    // Formation kinds outside the table, and move kinds such as -128 and 10, give an all-zero row
    // with an empty name; so does parameter index 3 of move kind 1.
    for (int32_t nBad : {-1, 6, 127}) {
        EXPECT_EQ(ShotFormationParam(nBad, 0).m_nMax, 0) << nBad;
        EXPECT_STREQ(ShotFormationParam(nBad, 0).m_lpName, "") << nBad;
    }
    for (int32_t nBad : {-128, 10}) EXPECT_EQ(ShotMoveParam(nBad, 0).m_nMax, 0) << nBad;
    EXPECT_EQ(ShotMoveParam(1, 3).m_nMax, 0);
}

TEST(ShotOptionTablesTest, ARowMadeWithoutANameHasTheEmptyName)
{
    // A null name is stored as the empty string, so callers can print m_lpName without checking
    // it.
    const EffectParamDesc unnamed{nullptr, 1, 9, 5};
    EXPECT_STREQ(unnamed.m_lpName, "");
    EXPECT_EQ(unnamed.m_nMin, 1);
    EXPECT_EQ(unnamed.m_nMax, 9);
    EXPECT_EQ(unnamed.m_nDefault, 5);
    EXPECT_STREQ(EffectParamDesc("角度", 0, 180, 30).m_lpName, "角度");
}
