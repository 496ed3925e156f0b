/*
 * Tests the byte layout, the version migrations and the reference validation of flow records:
 * commands, conditions, key lists, flows and flows nested inside commands. Two helpers build the
 * bytes of a command body and of a flow body by hand. Each test either compares SaveBody output
 * with those bytes, or loads them under an older file version and checks the migrated fields.
 * Tests that change the reference hooks or the data version rely on the fixture's TearDown to
 * reset them. The last test round-trips a full flow through a file and checks that a failed load
 * leaves the target unchanged.
 */
#include <gtest/gtest.h>

#include <climits>

#include "data/CommandTables.h"
#include "data/EdCommand.h"
#include "data/EdFlow.h"
#include "data/RecordReferences.h"
#include "tests/data/RecordTestUtil.h"

namespace {

// The command fields the tests vary; CommandBytes writes fixed values for every other field. Move
// and shot hold the already-saved bytes of those records, and flows holds already-saved flow
// bodies that are spliced in as they are.
struct CommandBody {
    int8_t nFamily = 0;
    int8_t nKind = 0;
    int16_t nTime = 0;
    int16_t nSound = 0;
    int16_t nAnime = 0;
    std::string strText;
    Bytes move;    // empty: no move record
    Bytes shot;    // empty: no shot record
    std::vector<Bytes> flows;
    std::vector<int32_t> params;
};

// A command body as a file stores it.
Bytes CommandBytes(const CommandBody& c)
{
    Bytes b;
    // The leading 8 is the count of fixed fields that follow: family, kind, time, time per
    // formation index, same frame, sound, option and anime.
    AppendU32(b, 8);
    AppendU8(b, static_cast<uint8_t>(c.nFamily));
    AppendU8(b, static_cast<uint8_t>(c.nKind));
    AppendU16(b, static_cast<uint16_t>(c.nTime));
    AppendU16(b, 0);   // time per formation index
    AppendU8(b, 0);    // same frame
    AppendU16(b, static_cast<uint16_t>(c.nSound));
    AppendU8(b, 1);    // option
    AppendU16(b, static_cast<uint16_t>(c.nAnime));
    // A count of one string, the text, precedes the string itself, just as a flow writes a count
    // before its name.
    AppendU32(b, 1);
    AppendString(b, c.strText);
    // Each sub-record list is preceded by its count: 0 or 1 for the move and shot records, then
    // the nested flows and then the parameters. Parameters are stored as 32-bit values, so a
    // negative one keeps its two's-complement bits.
    AppendU32(b, c.move.empty() ? 0 : 1);
    b.insert(b.end(), c.move.begin(), c.move.end());
    AppendU32(b, c.shot.empty() ? 0 : 1);
    b.insert(b.end(), c.shot.begin(), c.shot.end());
    AppendU32(b, static_cast<uint32_t>(c.flows.size()));
    for (const Bytes& flow : c.flows) b.insert(b.end(), flow.begin(), flow.end());
    AppendU32(b, static_cast<uint32_t>(c.params.size()));
    for (int32_t p : c.params) AppendU32(b, static_cast<uint32_t>(p));
    return b;
}

// A flow body of a file at version 676 or later (with the name), or before it.
Bytes FlowBytes(uint32_t nVersion, int8_t nTrigger, int8_t nFlowId, int8_t bDelete, const std::string& name,
                const std::vector<Bytes>& commands = {})
{
    Bytes b;
    // Eight one-byte fields follow the count. Offset 1 holds the flow id, offset 2 the delete flag
    // and offset 5 the trigger. Offset 6 is the key tolerance that the first test patches.
    AppendU32(b, 8);
    for (uint8_t v : {uint8_t(1), static_cast<uint8_t>(nFlowId), static_cast<uint8_t>(bDelete), uint8_t(0),
                      uint8_t(0), static_cast<uint8_t>(nTrigger), uint8_t(2), uint8_t(1)})
        AppendU8(b, v);
    // From version 676 a string count of one and the name follow; before it a count of zero means
    // no string at all.
    if (nVersion >= 676) {
        AppendU32(b, 1);
        AppendString(b, name);
    } else {
        AppendU32(b, 0);
    }
    // Conditions and key steps are written as empty lists, and the commands as their count
    // followed by their bytes.
    AppendU32(b, 0);   // conditions
    AppendU32(b, 0);   // key steps
    AppendU32(b, static_cast<uint32_t>(commands.size()));
    for (const Bytes& c : commands) b.insert(b.end(), c.begin(), c.end());
    return b;
}

// Fixture for the record tests; any test that installs hooks or changes the data version depends
// on TearDown to reset them.
class FlowRecordsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Without this reset, a lambda installed by one test, or the data version a test sets,
        // would change what the following tests load and save.
        g_RecordReferences = RecordReferenceHooks();
        g_nDataVersion = 751;
    }
};

}  // namespace

// Checks that a command saves to exactly the hand-built bytes and that loading those bytes and
// saving again gives them back unchanged.
TEST_F(FlowRecordsTest, CommandIsStoredByteForByte)
{
    cEdCommand command = cEdCommand::Default();
    command.m_nKind = 9;   // "向き変更": one parameter
    command.m_nTime = 5;
    command.m_strText = "go";
    // NewMove creates a default move record, so the expected body holds a count of one followed by
    // a default cEdMove's bytes.
    command.NewMove();
    command.m_vParam = {1};
    cEdFlow nested = cEdFlow::Default();
    command.m_vFlow.push_back(nested);

    CommandBody expected;
    expected.nKind = 9;
    expected.nTime = 5;
    expected.strText = "go";
    cEdMove move;
    expected.move = SaveBody(move);
    // FlowBytes writes a flow whose bytes at offsets 0, 6 and 7 differ from a default flow. The
    // three patches below make it match cEdFlow::Default; the 4 skips the field count.
    expected.flows = {FlowBytes(751, 0, 0, 0, "")};
    expected.flows[0][4 + 6] = 3;   // the default flow's key tolerance
    expected.flows[0][4 + 7] = 0;
    expected.flows[0][4 + 0] = 0;
    expected.params = {1};
    EXPECT_EQ(SaveBody(command), CommandBytes(expected));

    cEdCommand loaded;
    // The shot count is zero, so the loaded command must have no shot record while still holding
    // the move record.
    ASSERT_TRUE(LoadBody(loaded, CommandBytes(expected)));
    ASSERT_TRUE(loaded.m_lpMove);
    EXPECT_FALSE(loaded.m_lpShot);
    EXPECT_EQ(loaded.m_strText, "go");
    ASSERT_EQ(loaded.m_vFlow.size(), 1u);
    EXPECT_EQ(loaded.m_vFlow[0].m_nKeyTolerance, 3);
    // Saving the loaded command again gives the same bytes, so loading loses nothing for this
    // command.
    EXPECT_EQ(SaveBody(loaded), CommandBytes(expected));
}

TEST_F(FlowRecordsTest, ConditionLayoutsBeforeAndAfter110And43)
{
    // Version 751: all 17 fields.
    Bytes current;
    // The current layout: one byte, three 32-bit values, four bytes, a 16-bit value, four bytes, a
    // 16-bit value and three bytes, with a trailing zero count after them.
    AppendU32(current, 17);
    AppendU8(current, 1);
    AppendU32(current, 100);
    AppendU32(current, 2);
    AppendU32(current, 3);
    for (uint8_t v : {4, 5, 6, 7}) AppendU8(current, v);
    AppendU16(current, 8);
    for (uint8_t v : {9, 10, 11, 12}) AppendU8(current, v);
    AppendU16(current, 13);
    for (uint8_t v : {6, 1, 15}) AppendU8(current, v);
    AppendU32(current, 0);
    cEdCondition condition;
    ASSERT_TRUE(LoadBody(condition, current));
    // The values checked are the last four written, which pins down where the right variable
    // index, the comparison and the extra field sit in the layout.
    EXPECT_EQ(condition.m_nRightVarIndex, 13);
    EXPECT_EQ(condition.m_nCompare, 6);
    EXPECT_EQ(condition.m_nExtra, 15);
    EXPECT_EQ(SaveBody(condition), current);

    // Before 110: kind, constant, two discarded 16-bit values, comparison, percent (from 43), extra.
    // The two values stand in one field block of two or in two blocks of one: the same bytes under
    // another field count.
    for (uint32_t nVersion : {42u, 43u, 109u})
        for (uint32_t nUnusedBlocks : {1u, 2u}) {
            SCOPED_TRACE("version " + std::to_string(nVersion) + ", unused values in " + std::to_string(nUnusedBlocks) +
                         " blocks");
            Bytes old;
            // Four real fields (kind, constant, comparison and extra), plus the percent byte from
            // 43 on, plus one or two unused blocks. For example, version 43 with two blocks gives
            // a count of 7 over the same bytes that a count of 6 describes.
            AppendU32(old, (nVersion >= 43 ? 5 : 4) + nUnusedBlocks);
            AppendU8(old, 2);
            AppendU32(old, 77);
            AppendU16(old, 0xAAAA);
            AppendU16(old, 0xBBBB);
            AppendU8(old, 3);
            if (nVersion >= 43) AppendU8(old, 1);
            AppendU8(old, 9);
            AppendU32(old, 0);
            // The load starts from Default, and the checks on m_nRandMin and m_nVarIndex show that
            // fields missing from the old layout come out as zero.
            cEdCondition loaded = cEdCondition::Default();
            ASSERT_TRUE(LoadBody(loaded, old, nVersion)) << nVersion;
            EXPECT_EQ(loaded.m_nKind, 2);
            EXPECT_EQ(loaded.m_nValue, 77);
            EXPECT_EQ(loaded.m_nRandMin, 0);
            EXPECT_EQ(loaded.m_nVarIndex, 0);
            EXPECT_EQ(loaded.m_nCompare, 3);
            // The percent byte is only written from 43 on, so before that the loaded flag must be
            // 0.
            EXPECT_EQ(loaded.m_bPercent, nVersion >= 43 ? 1 : 0);
            EXPECT_EQ(loaded.m_nExtra, 9);
        }

    // In a list each record is read in its own layout, and the next one starts where it ends.
    Bytes list;
    // Two conditions under one list count. The first declares 7 fields and has the value 52; the
    // second declares 6 and has the value 51. Each one's kind byte is set to its block count.
    AppendU32(list, 2);
    for (uint32_t nUnusedBlocks : {2u, 1u}) {
        AppendU32(list, 5 + nUnusedBlocks);
        AppendU8(list, static_cast<uint8_t>(nUnusedBlocks));
        AppendU32(list, 50 + nUnusedBlocks);
        AppendU16(list, 0xAAAA);
        AppendU16(list, 0xBBBB);
        for (uint8_t v : {4, 1, 8}) AppendU8(list, v);
        AppendU32(list, 0);
    }
    FILE* fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    std::fwrite(list.data(), 1, list.size(), fp);
    std::rewind(fp);
    // LoadConditionList takes the file version from this global rather than from a parameter. It
    // is set back before the ASSERT below, so a failed assertion cannot leave it at 109.
    g_nFileVersion = 109;
    std::vector<cEdCondition> conditions;
    EXPECT_TRUE(LoadConditionList(fp, conditions));
    // The stream position equal to the list size shows that both records were read in their own
    // layouts, with nothing left over and nothing read past the end.
    EXPECT_EQ(std::ftell(fp), static_cast<long>(list.size()));
    std::fclose(fp);
    g_nFileVersion = 751;
    ASSERT_EQ(conditions.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(conditions[i].m_nValue, i == 0 ? 52 : 51);
        EXPECT_EQ(conditions[i].m_nCompare, 4);
        EXPECT_EQ(conditions[i].m_nExtra, 8);
    }

    // A count beyond both layouts is a damaged record.
    Bytes damaged;
    // At version 43 the valid counts are 6 and 7, so 8 fits neither layout. An extra zero byte is
    // written so that the bytes still match the declared count.
    AppendU32(damaged, 8);
    AppendU8(damaged, 2);
    AppendU32(damaged, 77);
    AppendU16(damaged, 0xAAAA);
    AppendU16(damaged, 0xBBBB);
    for (uint8_t v : {3, 1, 9, 0}) AppendU8(damaged, v);
    AppendU32(damaged, 0);
    cEdCondition refused = cEdCondition::Default();
    EXPECT_FALSE(LoadBody(refused, damaged, 43));
}

// Each case saves a condition in the current layout, loads it while claiming an older version, and
// checks the fields after every migration from that version onward.
TEST_F(FlowRecordsTest, ConditionMigrationsAtEachBoundary)
{
    // Fields by their use: kind, left owner, left status, left kind, right kind, right owner,
    // right status, comparison.
    struct Fields {
        int8_t kind, lOwner, lStatus, lKind, rKind, rOwner, rStatus, compare;
    };
    struct Case {
        uint32_t nVersion;
        Fields in, out;
    };
    // At 656 the left owner, the left kind and the right kind and owner are all reset. At 657 the
    // left owner is kept. At 745 only the right kind and owner become 1. At 746 nothing changes.
    // Status 10 becomes 12 at 167 but only 11 at 168.
    const std::vector<Case> cases = {
        {159, {5, 0, 0, 0, 0, 0, 0, 0}, {7, 0, 0, 0, 1, 1, 0, 0}},       // kind 5 -> 7, then 657..746 steps
        {160, {5, 0, 0, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0, 0, 0}},
        {159, {4, 0, 2, 0, 0, 0, 0, 5}, {4, 0, 2, 0, 0, 0, 0, 5}},       // kinds below 5 keep their number
        {160, {6, 0, 2, 0, 0, 0, 0, 5}, {6, 0, 2, 0, 0, 0, 0, 4}},
        {161, {6, 0, 2, 0, 0, 0, 0, 5}, {6, 0, 2, 0, 0, 0, 0, 5}},
        {167, {4, 0, 10, 0, 2, 0, 10, 0}, {4, 0, 12, 0, 2, 0, 12, 0}},  // both status insertions
        {167, {4, 2, 10, 0, 2, 2, 10, 0}, {4, 2, 10, 0, 2, 2, 10, 0}},  // system statuses stay
        {168, {4, 0, 10, 0, 2, 0, 10, 0}, {4, 0, 11, 0, 2, 0, 11, 0}},
        {202, {4, 0, 5, 1, 2, 0, 4, 0}, {4, 0, 5, 1, 2, 0, 4, 0}},      // a variable on the left stays
        {203, {4, 0, 10, 0, 2, 0, 10, 0}, {4, 0, 10, 0, 2, 0, 10, 0}},
        {209, {5, 0, 6, 0, 0, 0, 0, 0}, {5, 0, 7, 0, 0, 0, 0, 0}},
        {210, {5, 0, 6, 0, 0, 0, 0, 0}, {5, 0, 6, 0, 0, 0, 0, 0}},
        {656, {7, 3, 0, 4, 5, 6, 0, 0}, {7, 0, 0, 0, 1, 1, 0, 0}},
        {657, {7, 3, 0, 4, 5, 6, 0, 0}, {7, 3, 0, 0, 1, 1, 0, 0}},
        {745, {7, 3, 0, 4, 5, 6, 0, 0}, {7, 3, 0, 4, 1, 1, 0, 0}},
        {746, {7, 3, 0, 4, 5, 6, 0, 0}, {7, 3, 0, 4, 5, 6, 0, 0}},
    };
    for (const Case& c : cases) {
        cEdCondition source;
        source.m_nKind = c.in.kind;
        source.m_nLeftOwner = c.in.lOwner;
        source.m_nLeftStatus = c.in.lStatus;
        source.m_nLeftKind = c.in.lKind;
        source.m_nRightKind = c.in.rKind;
        source.m_nRightOwner = c.in.rOwner;
        source.m_nRightStatus = c.in.rStatus;
        source.m_nCompare = c.in.compare;
        const Bytes body = SaveBody(source);   // every version here from 110 on has this layout
        cEdCondition loaded;
        // Passing the version to LoadBody is what triggers the migrations; the bytes themselves
        // are in the current layout.
        ASSERT_TRUE(LoadBody(loaded, body, c.nVersion)) << c.nVersion;
        const Fields got = {loaded.m_nKind,      loaded.m_nLeftOwner,  loaded.m_nLeftStatus,
                            loaded.m_nLeftKind,  loaded.m_nRightKind,  loaded.m_nRightOwner,
                            loaded.m_nRightStatus, loaded.m_nCompare};
        // Fields holds eight int8_t members and so has no padding, which makes memcmp an exact
        // field-by-field comparison.
        EXPECT_EQ(std::memcmp(&got, &c.out, sizeof got), 0)
            << "version " << c.nVersion << " kind " << int(c.in.kind) << " -> " << int(got.kind) << ","
            << int(got.lOwner) << "," << int(got.lStatus) << "," << int(got.lKind) << "," << int(got.rKind)
            << "," << int(got.rOwner) << "," << int(got.rStatus) << "," << int(got.compare);
    }
}

// A key list must always load with exactly 19 key states, whatever count the file stores.
TEST_F(FlowRecordsTest, KeyListStoresItsStatesAndAlwaysHasNineteen)
{
    cEdKeyList keyList = cEdKeyList::Default();
    keyList.m_nMinHold = 2;
    keyList.m_nMaxHold = -1;
    keyList.m_vKeyState[18] = 2;
    Bytes expected;
    // Five fields: a byte, the 16-bit minimum hold 2, the 16-bit maximum hold -1 stored as 0xFFFF,
    // and two more bytes. Then come a zero count, the state count 19 and one byte per state.
    AppendU32(expected, 5);
    AppendU8(expected, 0);
    AppendU16(expected, 2);
    AppendU16(expected, 0xFFFF);
    AppendU8(expected, 0);
    AppendU8(expected, 0);
    AppendU32(expected, 0);
    AppendU32(expected, 19);
    for (int i = 0; i < 19; ++i) AppendU8(expected, i == 18 ? 2 : 0);
    EXPECT_EQ(SaveBody(keyList), expected);

    // Stored counts of 0, 3 and 25 cover an empty list, a short one and a long one.
    for (uint32_t nStored : {0u, 3u, 25u}) {
        // Copies the field count, the seven field bytes and the zero count (4 + 7 + 4 bytes), so
        // that only the state list differs from the saved body.
        Bytes body(expected.begin(), expected.begin() + 4 + 7 + 4);
        AppendU32(body, nStored);
        for (uint32_t i = 0; i < nStored; ++i) AppendU8(body, 1);
        cEdKeyList loaded;
        ASSERT_TRUE(LoadBody(loaded, body)) << nStored;
        ASSERT_EQ(loaded.m_vKeyState.size(), 19u) << nStored;
        // Short lists are padded with zero states, so state 18 is 0 when only 3 are stored. With
        // 25 stored, the first 19 are kept and the rest are dropped.
        EXPECT_EQ(loaded.m_vKeyState[0], nStored > 0 ? 1 : 0);
        EXPECT_EQ(loaded.m_vKeyState[18], nStored > 18 ? 1 : 0);
    }
}

TEST_F(FlowRecordsTest, FlowNameNeverSurvivesLoadingAndTriggersMigrate)
{
    struct Case {
        uint32_t nVersion;
        int8_t nTrigger, nFlowId;
        int8_t nTriggerAfter, nFlowIdAfter;
    };
    // At 131, trigger 11 moves up by one and then by two, reaching 14, while 10 only moves by two,
    // reaching 12. Trigger 4 stays at 163 but 5 moves. In the cases before 163 where the trigger
    // moves, the flow id becomes 0.
    for (const Case& c : {Case{131, 11, 4, 14, 0}, Case{132, 11, 4, 13, 0}, Case{131, 10, 4, 12, 0},
                          Case{162, 5, 4, 7, 0}, Case{162, 0, 4, 0, 4}, Case{163, 5, 4, 7, 4},
                          Case{163, 4, 4, 4, 4}, Case{164, 5, 4, 5, 4}, Case{750, 19, 4, 19, 4}}) {
        cEdFlow flow;
        ASSERT_TRUE(LoadBody(flow, FlowBytes(c.nVersion, c.nTrigger, c.nFlowId, 0, ""), c.nVersion)) << c.nVersion;
        EXPECT_EQ(flow.m_nTrigger, c.nTriggerAfter) << c.nVersion << " " << int(c.nTrigger);
        EXPECT_EQ(flow.m_nFlowId, c.nFlowIdAfter) << c.nVersion << " " << int(c.nTrigger);
    }
    // The name is present in the bytes from 676 on, yet it is empty after every load. Presetting
    // "kept?" shows that loading clears the name rather than leaving the old one.
    for (uint32_t nVersion : {675u, 676u, 751u}) {
        cEdFlow flow;
        flow.m_strName = "kept?";
        ASSERT_TRUE(LoadBody(flow, FlowBytes(nVersion, 0, 0, 0, "named"), nVersion)) << nVersion;
        EXPECT_EQ(flow.m_strName, "") << nVersion;
    }
}

TEST_F(FlowRecordsTest, CommandMigrationsAtEachBoundary)
{
    struct Case {
        uint32_t nVersion;
        int8_t nFamily, nKind;
        std::vector<int32_t> in;
        int8_t nKindAfter;
        std::vector<int32_t> out;
    };
    // seq(n) gives the parameters 1 through n, so a moved or dropped parameter shows up as a
    // number out of sequence.
    auto seq = [](int n) {
        std::vector<int32_t> v;
        for (int i = 1; i <= n; ++i) v.push_back(i);
        return v;
    };
    // Eighteen status parameters with 10 at indices 4 and 13, the two values the status migrations
    // move; statusWith replaces just those two.
    std::vector<int32_t> status(18, 0);
    status[4] = 10;
    status[6] = 2;
    status[13] = 10;
    auto statusWith = [&](int32_t a, int32_t b) {
        std::vector<int32_t> v = status;
        v[4] = a;
        v[13] = b;
        return v;
    };
    // Eighteen parameters of 5, so each field set by the message migrations stands out against the
    // rest.
    std::vector<int32_t> message(18, 5);
    auto messageWith = [&](std::initializer_list<std::pair<int, int32_t>> changes) {
        std::vector<int32_t> v = message;
        for (auto [i, x] : changes) v[static_cast<size_t>(i)] = x;
        return v;
    };
    auto pictureWith = [&](std::initializer_list<std::pair<int, int32_t>> changes) {
        std::vector<int32_t> v = seq(15);
        for (auto [i, x] : changes) v[static_cast<size_t>(i)] = x;
        return v;
    };
    // Each row gives the claimed version, the family and kind, the stored parameters, and the kind
    // and parameters expected after loading. For example, at 165 kind 35 becomes 36 and gains a
    // trailing 1, while at 166 it gains a 0.
    const std::vector<Case> cases = {
        {165, 0, 35, {7}, 36, {7, 1}},
        {166, 0, 35, {7}, 36, {7, 0}},
        {167, 0, 22, status, 22, statusWith(12, 12)},
        {168, 0, 22, status, 22, statusWith(11, 11)},
        {203, 0, 22, status, 22, status},
        {167, 7, 7, status, 7, statusWith(12, 12)},   // item "ステータスの操作"
        {188, 0, 21, seq(15), 21, {1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 0, 1, 12, 13, 0}},
        {189, 0, 21, seq(15), 21, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1, 13, 14, 0}},
        {747, 0, 21, seq(15), 21, seq(15)},
        {193, 0, 31, seq(15), 32, {1, 2, 3, 4, 5, 6, 1, 7, 8, 9, 10, 0, 0, 0, 0}},
        {194, 0, 31, seq(15), 32, pictureWith({{11, 0}, {12, 0}, {13, 0}, {14, 0}})},
        {194, 0, 29, {5, 6, 7}, 30, {5, 0, 6}},
        {195, 0, 29, {5, 6, 7}, 30, {5, 6, 7}},
        {209, 0, 23, {0, 6, 0}, 23, {0, 7, 0}},
        {209, 0, 23, {2, 6, 0}, 23, {2, 6, 0}},
        {210, 0, 23, {0, 6, 0}, 23, {0, 6, 0}},
        {218, 0, 25, {3, 5, 0}, 26, {3, 6, 0}},
        {218, 0, 25, {3, 119, 0}, 26, {3, 119, 0}},
        {219, 0, 25, {3, 5, 0}, 26, {3, 5, 0}},
        {544, 0, 31, seq(15), 32, pictureWith({{11, 0}, {12, 0}, {13, 0}, {14, 0}})},
        {545, 0, 31, seq(15), 32, pictureWith({{12, 0}, {13, 0}, {14, 0}})},
        {545, 0, 19, messageWith({{0, 7}}), 19, messageWith({{0, 7}, {10, 1}, {11, 0}, {12, 0}, {13, 0}, {14, 1}, {15, 0}, {16, 1}, {17, 0}})},
        {545, 0, 19, messageWith({{0, 3}}), 19, messageWith({{0, 3}, {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 1}, {15, 0}, {16, 1}, {17, 0}})},
        {546, 0, 19, message, 19, messageWith({{11, 0}, {12, 0}, {13, 0}, {14, 1}, {15, 0}, {16, 1}, {17, 0}})},
        {547, 0, 19, message, 19, messageWith({{16, 1}, {17, 0}})},
        {556, 0, 19, message, 19, messageWith({{17, 0}})},
        {723, 0, 19, message, 19, message},
        {546, 4, 4, message, 4, messageWith({{11, 0}, {12, 0}, {13, 0}, {14, 1}, {15, 0}, {16, 1}, {17, 0}})},
        {721, 0, 17, {2, 0, 0, 0, 0, 0, 0, 0, 0}, 17, {3, 0, 0, 0, 0, 0, 0, 0, 0}},
        {721, 0, 17, {1, 0, 0, 0, 0, 0, 0, 0, 0}, 17, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {722, 0, 17, {2, 0, 0, 0, 0, 0, 0, 0, 0}, 17, {2, 0, 0, 0, 0, 0, 0, 0, 0}},
        {722, 0, 31, seq(15), 32, pictureWith({{14, 0}})},
        {723, 0, 31, seq(15), 32, seq(15)},
        {725, 0, 37, {5, 2}, 38, {11, 5, 0, 0, 0}},
        {726, 0, 37, {5, 2, 0, 0, 0}, 38, {5, 2, 0, 0, 0}},
        {726, 0, 37, {11, 0, 0, 0, 0}, 38, {11, 0, 0, 0, 0}},
        {726, 0, 37, {11, 1, 0, 0, 0}, 38, {11, 1, 0, 0, 0}},
        {726, 0, 37, {11, 2, 0, 0, 0}, 38, {11, 5, 0, 0, 0}},
        {726, 0, 37, {11, 10, 0, 0, 0}, 38, {11, 13, 0, 0, 0}},
        {726, 0, 37, {11, 11, 0, 0, 0}, 38, {11, 18, 0, 0, 0}},
        {727, 0, 37, {11, 2, 0, 0, 0}, 38, {11, 2, 0, 0, 0}},
        {733, 0, 30, {1, 2, 3}, 31, {1, 2, 3}},
        {733, 0, 23, {1, 2, 3}, 23, {1, 2, 3}},
        {733, 0, 37, {24, 0, 0, 0, 0}, 38, {25, 0, 0, 0, 0}},
        {733, 1, 9, {1, 2}, 10, {1, 2}},
        {733, 1, 22, {24, 0, 0, 0, 0}, 23, {25, 0, 0, 0, 0}},
        {733, 1, 8, {1, 2, 3}, 8, {1, 2, 3}},
        {734, 0, 30, {1, 2, 3}, 30, {1, 2, 3}},
        {700, 0, 30, {1, 2, 3}, 31, {1, 2, 3}},
    };
    // The same bytes are loaded under each version, so any difference in the result comes only
    // from the migrations that version triggers.
    for (const Case& c : cases) {
        CommandBody body;
        body.nFamily = c.nFamily;
        body.nKind = c.nKind;
        body.params = c.in;
        cEdCommand command;
        ASSERT_TRUE(LoadBody(command, CommandBytes(body), c.nVersion)) << c.nVersion << " kind " << int(c.nKind);
        EXPECT_EQ(command.m_nKind, c.nKindAfter) << c.nVersion << " kind " << int(c.nKind);
        EXPECT_EQ(command.m_vParam, c.out) << c.nVersion << " kind " << int(c.nKind);
    }
}

TEST_F(FlowRecordsTest, MigrationStepsStopAtTheTopOfTheStoredType)
{
    // Old files may hold any number where a migration moves one up: it stays at the top of its
    // type instead of overflowing (int32 parameters) or wrapping round (int8 fields).
    constexpr int32_t kTop = INT32_MAX;
    struct CommandCase {
        uint32_t nVersion;
        int8_t nKind;
        std::vector<int32_t> in;
        int8_t nKindAfter;
        std::vector<int32_t> out;
    };
    std::vector<int32_t> status(18, 0);
    status[6] = 2;
    // Parameters at the int32 maximum where migrations add one; the results show they stay at that
    // maximum.
    status[4] = status[13] = kTop;
    // At 218 the parameter is capped at 119 even from kTop - 1, so the cap applies before the step
    // up and not only at the overflow.
    const std::vector<CommandCase> commands = {
        {167, 22, status, 22, status},                                     // both status insertions
        {209, 23, {0, kTop, 0}, 23, {0, kTop, 0}},
        {218, 25, {3, kTop, 0}, 26, {3, 119, 0}},                          // moved up, at most 119
        {218, 25, {3, kTop - 1, 0}, 26, {3, 119, 0}},
        {721, 17, {kTop, 0, 0, 0, 0, 0, 0, 0, 0}, 17, {kTop, 0, 0, 0, 0, 0, 0, 0, 0}},
        {726, 37, {11, kTop, 0, 0, 0}, 38, {11, kTop, 0, 0, 0}},             // seven insertions
        {733, 37, {kTop, 0, 0, 0, 0}, 38, {kTop, 0, 0, 0, 0}},
    };
    for (const CommandCase& c : commands) {
        CommandBody body;
        body.nKind = c.nKind;
        body.params = c.in;
        cEdCommand command;
        ASSERT_TRUE(LoadBody(command, CommandBytes(body), c.nVersion)) << c.nVersion << " kind " << int(c.nKind);
        EXPECT_EQ(command.m_nKind, c.nKindAfter) << c.nVersion << " kind " << int(c.nKind);
        EXPECT_EQ(command.m_vParam, c.out) << c.nVersion << " kind " << int(c.nKind);
    }

    struct ConditionCase {
        uint32_t nVersion;
        int8_t nKind, nLeftStatus, nRightStatus;
        int8_t nKindAfter, nLeftAfter, nRightAfter;
    };
    // At 159 kind 5 normally becomes 7. Kind 126 stops at 127 rather than wrapping to a negative
    // int8, and kind 127 stays at 127.
    for (const ConditionCase& c : {ConditionCase{167, 4, 127, 127, 4, 127, 127}, ConditionCase{209, 5, 127, 0, 5, 127, 0},
                                   ConditionCase{159, 126, 0, 0, 127, 0, 0}, ConditionCase{159, 127, 0, 0, 127, 0, 0}}) {
        cEdCondition source;
        source.m_nKind = c.nKind;
        source.m_nLeftStatus = c.nLeftStatus;
        source.m_nRightKind = 2;
        source.m_nRightStatus = c.nRightStatus;
        cEdCondition loaded;
        ASSERT_TRUE(LoadBody(loaded, SaveBody(source), c.nVersion)) << c.nVersion;
        EXPECT_EQ(loaded.m_nKind, c.nKindAfter) << c.nVersion << " kind " << int(c.nKind);
        EXPECT_EQ(loaded.m_nLeftStatus, c.nLeftAfter) << c.nVersion << " kind " << int(c.nKind);
        EXPECT_EQ(loaded.m_nRightStatus, c.nRightAfter) << c.nVersion << " kind " << int(c.nKind);
    }

    // Triggers: moved up by one before 132 and by two before 164.
    for (int8_t nTrigger : {int8_t(126), int8_t(127)}) {
        cEdFlow flow;
        ASSERT_TRUE(LoadBody(flow, FlowBytes(131, nTrigger, 0, 0, ""), 131));
        EXPECT_EQ(flow.m_nTrigger, 127) << int(nTrigger);
    }
}

TEST_F(FlowRecordsTest, CommandMigrationsOfMoveAndShotRecords)
{
    cEdShot shot;
    // At 219 a shot graphic of 5 becomes 6, while 119 stays, matching the cap of 119 on the
    // parameter at 218. From 220 on the graphic is not changed.
    for (auto [nVersion, nGraphic, nAfter] : {std::tuple{219u, 5, 6}, {219u, 119, 119}, {220u, 5, 5}}) {
        shot.m_nGraphic = static_cast<int16_t>(nGraphic);
        CommandBody body;
        body.nKind = 11;
        // SaveBody reads this global for the shot layout. It is set back at once, so the command
        // load below uses the current version for everything except what the claimed version
        // migrates.
        g_nDataVersion = nVersion;   // the shot record as a file of that version stores it
        body.shot = SaveBody(shot);
        g_nDataVersion = 751;
        cEdCommand command;
        ASSERT_TRUE(LoadBody(command, CommandBytes(body), nVersion));
        ASSERT_TRUE(command.m_lpShot);
        EXPECT_EQ(command.m_lpShot->m_nGraphic, nAfter) << nVersion;
    }
    cEdMove move;
    move.m_nAngle = 30;
    move.m_nAngleStep = 5;
    move.m_bMirrorAngle = 0;
    // Loading at 513 resets the angle and angle step to 0 and sets the mirror flag to 1; at 514
    // the saved values stay.
    for (auto [nVersion, bReset] : {std::pair{513u, true}, {514u, false}}) {
        CommandBody body;
        body.nKind = 5;
        body.move = SaveBody(move);
        cEdCommand command;
        ASSERT_TRUE(LoadBody(command, CommandBytes(body), nVersion));
        ASSERT_TRUE(command.m_lpMove);
        EXPECT_EQ(command.m_lpMove->m_nAngle, bReset ? 0 : 30) << nVersion;
        EXPECT_EQ(command.m_lpMove->m_nAngleStep, bReset ? 0 : 5) << nVersion;
        EXPECT_EQ(command.m_lpMove->m_bMirrorAngle, bReset ? 1 : 0) << nVersion;
    }
}

TEST_F(FlowRecordsTest, ValidationResetsDatabaseReferencesBeyondTheirLists)
{
    // Counts for each database list: an index equal to or above the count is out of range. For
    // example, anime 10 against a count of 10 is reset, while 9 is kept.
    g_RecordReferences.lpfnDatabaseCount = [](DatabaseList list) {
        switch (list) {
        case DatabaseList::Anime: return 10;
        case DatabaseList::Sound: return 20;
        case DatabaseList::AnimeSet: return 4;
        case DatabaseList::SwordType: return 3;
        default: return 50;
        }
    };
    // Sword type 0 takes 12 frames and every other type 20000, which is more than the 9999 cap the
    // sword test below checks.
    g_RecordReferences.lpfnSwordTypeTime = [](int32_t nType) { return nType == 0 ? 12 : 20000; };
    struct Case {
        int8_t nFamily, nKind;
        int16_t nAnime, nSound;
        int32_t p0;
        int16_t nAnimeAfter, nSoundAfter;
        int32_t p0After;
    };
    // Out-of-range anime and sound values become 0, and an out-of-range first parameter becomes 1
    // or 0 depending on the kind. For example, kind 35 with 20 against the sound count of 20 gives
    // 1, and with 19 keeps 19.
    for (const Case& c : {Case{0, 35, 0, 0, 20, 0, 0, 1}, Case{0, 35, 9, 19, 19, 9, 19, 19},
                          Case{0, 35, 10, 20, -1, 0, 0, 1}, Case{0, 27, 0, 0, 4, 0, 0, 0},
                          Case{0, 27, 0, 0, 3, 0, 0, 3}, Case{1, 12, 0, 0, 4, 0, 0, 0},
                          Case{0, 28, -1, 0, 10, 0, 0, 1}, Case{1, 20, 0, 0, 20, 0, 0, 1},
                          Case{0, 9, 0, 0, 500, 0, 0, 500}}) {
        CommandBody body;
        body.nFamily = c.nFamily;
        body.nKind = c.nKind;
        body.nAnime = c.nAnime;
        body.nSound = c.nSound;
        // Twenty parameters, so the size check below shows that loading trims or pads the list to
        // the kind's CommandParamCount.
        body.params = {c.p0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
        cEdCommand command;
        ASSERT_TRUE(LoadBody(command, CommandBytes(body)));
        EXPECT_EQ(command.m_nAnime, c.nAnimeAfter) << int(c.nKind);
        EXPECT_EQ(command.m_nSound, c.nSoundAfter) << int(c.nKind);
        EXPECT_EQ(command.m_vParam.size(), size_t(CommandParamCount(c.nFamily, c.nKind))) << int(c.nKind);
        EXPECT_EQ(command.m_vParam[0], c.p0After) << int(c.nKind);
    }

    // A sword's type lies in its shot record; its time becomes the type's total, at most 9999.
    for (auto [nType, nTypeAfter, nTimeAfter] : {std::tuple{0, 0, 12}, {2, 2, 9999}, {3, 0, 12}}) {
        cEdShot shot;
        shot.m_nMoveKind = static_cast<int8_t>(nType);
        CommandBody body;
        body.nKind = 12;
        body.nTime = 1;
        body.shot = SaveBody(shot);
        cEdCommand command;
        ASSERT_TRUE(LoadBody(command, CommandBytes(body)));
        EXPECT_EQ(command.m_lpShot->m_nMoveKind, nTypeAfter) << nType;
        EXPECT_EQ(command.m_nTime, nTimeAfter) << nType;
    }
}

TEST_F(FlowRecordsTest, KindOutsideItsTableKeepsItsParameters)
{
    // Kinds past the end of their family's table, and negative kinds, keep their parameters
    // exactly, without being resized to any count.
    for (auto [nFamily, nKind] : {std::pair<int8_t, int8_t>{0, 40}, {0, -1}, {1, 25}}) {
        CommandBody body;
        body.nFamily = nFamily;
        body.nKind = nKind;
        body.params = {1, 2, 3};
        cEdCommand command;
        ASSERT_TRUE(LoadBody(command, CommandBytes(body)));
        EXPECT_EQ(command.m_vParam, (std::vector<int32_t>{1, 2, 3}));
    }
}

TEST_F(FlowRecordsTest, ShotValidationResetsPaletteReferences)
{
    // Palette 1 uses one set of counts and every other palette another, indexed by the list; for
    // example, index 6 under palette 1 fits a count of 7.
    g_RecordReferences.lpfnPaletteCount = [](int32_t nPalette, PaletteList list) {
        const int32_t common[] = {5, 6, 7};
        const int32_t stage[] = {2, 3, 4};
        return (nPalette == 1 ? common : stage)[static_cast<int>(list)];
    };
    struct Case {
        int8_t nKind, nPalette;
        int16_t nIndex;
        int8_t nPaletteAfter;
        int16_t nIndexAfter;
    };
    // For an item (kinds 11 and 12), an index out of range resets both the palette and the index
    // to 0. For a summon (kinds 13 to 15), the palette stays and only the index becomes 1. Palette
    // 3 is left unchecked, so index 99 survives.
    for (const Case& c : {Case{11, 1, 6, 1, 6}, Case{11, 1, 7, 0, 0}, Case{12, 2, 4, 0, 0},
                          Case{12, 2, 3, 2, 3}, Case{11, 3, 99, 3, 99}, Case{13, 0, 5, 0, 1},
                          Case{13, 1, 1, 1, 1}, Case{14, 1, 3, 1, 1}, Case{14, 0, 5, 0, 5},
                          Case{15, 0, 7, 0, 1}, Case{15, 2, 9, 2, 9}}) {
        cEdCommand command = cEdCommand::Default();
        command.m_nKind = c.nKind;
        command.NewShot();
        // By these cases, kinds up to 12 hold their reference in the item fields and the others in
        // the summon fields.
        if (c.nKind <= 12) {
            command.m_lpShot->m_nItemPalette = c.nPalette;
            command.m_lpShot->m_nItemIndex = c.nIndex;
        } else {
            command.m_lpShot->m_nSummonPalette = c.nPalette;
            command.m_lpShot->m_nSummonIndex = c.nIndex;
        }
        cEdFlow flow = cEdFlow::Default();
        flow.m_vCommand.push_back(command);
        flow.ValidateShots();
        const cEdShot& shot = *flow.m_vCommand[0].m_lpShot;
        EXPECT_EQ(c.nKind <= 12 ? shot.m_nItemPalette : shot.m_nSummonPalette, c.nPaletteAfter) << int(c.nKind);
        EXPECT_EQ(c.nKind <= 12 ? shot.m_nItemIndex : shot.m_nSummonIndex, c.nIndexAfter) << int(c.nKind);
    }
    // ValidateShot checks the second parameter according to the first, and resets it to 1 when it
    // is out of range. For example, family 1 kind 10 with 1 and 4 gives 1, while 2 and 40 stays.
    for (auto [nFamily, nKind, p0, p1, p1After] :
         {std::tuple<int8_t, int8_t, int32_t, int32_t, int32_t>{0, 25, 0, 7, 1}, {0, 25, 1, 3, 3},
          {1, 10, 1, 4, 1}, {1, 10, 2, 40, 40}}) {
        cEdCommand command = cEdCommand::Default();
        command.m_nFamily = nFamily;
        command.m_nKind = nKind;
        command.m_vParam = {p0, p1};
        command.ValidateShot();
        EXPECT_EQ(command.m_vParam[1], p1After) << int(nFamily) << " " << p0 << " " << p1;
    }
}

TEST_F(FlowRecordsTest, DeletedNestedFlowsAreRemovedUnlessKept)
{
    CommandBody body;
    body.nFamily = 1;
    body.nKind = 1;
    body.params = {0, 1};
    // Three nested flows, of which the first and third have the delete flag set; after loading,
    // only the middle one, with trigger 2, remains.
    body.flows = {FlowBytes(751, 1, 0, 1, ""), FlowBytes(751, 2, 0, 0, ""), FlowBytes(751, 3, 0, 1, "")};
    cEdCommand command;
    ASSERT_TRUE(LoadBody(command, CommandBytes(body)));
    ASSERT_EQ(command.m_vFlow.size(), 1u);
    EXPECT_EQ(command.m_vFlow[0].m_nTrigger, 2);

    g_RecordReferences.lpfnKeepDeletedFlows = [] { return true; };
    // Loading into the same command again gives three flows, not four, so a load replaces the
    // nested flows rather than adding to them.
    ASSERT_TRUE(LoadBody(command, CommandBytes(body)));
    EXPECT_EQ(command.m_vFlow.size(), 3u);
}

TEST_F(FlowRecordsTest, DeepNestingFailsInsteadOfExhaustingTheStack)
{
    // Each level wraps a command in a flow inside another command. Depth 30 must load and depth 40
    // must fail cleanly rather than overflow the stack.
    for (auto [nDepth, bLoads] : {std::pair{30, true}, {40, false}}) {
        // Built from the inside out: a command holding one flow holding the next command.
        CommandBody innermost;
        Bytes command = CommandBytes(innermost);
        for (int i = 0; i < nDepth; ++i) {
            CommandBody outer;
            outer.nFamily = 1;
            outer.nKind = 1;
            outer.params = {0, 0};
            outer.flows = {FlowBytes(751, 0, 0, 0, "", {command})};
            command = CommandBytes(outer);
        }
        cEdCommand loaded;
        EXPECT_EQ(LoadBody(loaded, command), bLoads) << nDepth;
    }
}

namespace {

class FlowFileTest : public ScratchFolderTest {};

// Builds a flow holding every kind of record: two conditions, a key list, a shot command, a move
// command, a command with a nested flow holding a shot, and a message with text. The negative
// values check that signs survive the round trip.
cEdFlow FullFlow()
{
    cEdFlow flow = cEdFlow::Default();
    flow.m_nTrigger = 4;
    flow.m_nFlowId = 2;
    cEdCondition condition = cEdCondition::Default();
    condition.m_nKind = 4;
    condition.m_nRandMax = -5;
    flow.m_vCondition = {condition, cEdCondition::Default()};
    cEdKeyList keyList = cEdKeyList::Default();
    keyList.m_vKeyState[3] = 1;
    flow.m_vKeyList = {keyList};
    cEdCommand shot = cEdCommand::Default();
    shot.m_nKind = 11;
    shot.NewShot();
    shot.m_lpShot->m_nFormationValue[1] = 9;
    cEdCommand move = cEdCommand::Default();
    move.m_nKind = 2;
    move.NewMove();
    move.m_lpMove->m_dInertiaFactor = 0.25;
    cEdCommand change = cEdCommand::Default();
    change.m_nFamily = 1;
    change.m_nKind = 1;
    change.m_vParam = {0, 3};
    change.m_vFlow = {cEdFlow::Default()};
    change.m_vFlow[0].m_vCommand = {shot};
    cEdCommand message = cEdCommand::Default();
    message.m_nKind = 19;
    message.m_strText = "こんにちは";
    // Eighteen parameters of -1 on a message command, so every message parameter is stored as a
    // negative 32-bit value.
    message.m_vParam.assign(18, -1);
    flow.m_vCommand = {shot, move, change, message};
    return flow;
}

}  // namespace

TEST_F(FlowFileTest, FlowWithEveryKindOfContentRoundTripsThroughAFile)
{
    cEdFlow flow = FullFlow();
    const Bytes body = SaveBody(flow);
    // SaveToFile and LoadFromFile report success as 1 and failure as 0.
    ASSERT_EQ(flow.SaveToFile("flow.dat"), 1);
    cEdFlow loaded;
    ASSERT_EQ(loaded.LoadFromFile("flow.dat"), 1);
    // The bytes before and after the file round trip must match exactly, not just the fields
    // checked below.
    EXPECT_EQ(SaveBody(loaded), body);
    ASSERT_EQ(loaded.m_vCommand.size(), 4u);
    EXPECT_EQ(loaded.m_vCommand[0].m_lpShot->m_nFormationValue[1], 9);
    EXPECT_EQ(loaded.m_vCommand[1].m_lpMove->m_dInertiaFactor, 0.25);
    EXPECT_EQ(loaded.m_vCommand[2].m_vFlow[0].m_vCommand[0].m_nKind, 11);
    EXPECT_EQ(loaded.m_vCommand[3].m_strText, "こんにちは");
    EXPECT_EQ(loaded.m_vCondition[0].m_nRandMax, -5);
    EXPECT_EQ(loaded.m_vKeyList[0].m_vKeyState[3], 1);

    // A damaged copy of it leaves a loaded flow exactly as it was.
    Bytes file = ReadWholeFile("flow.dat");
    // Cutting the last three bytes makes the file end partway through the last record, so the load
    // must fail.
    file.erase(file.end() - 3, file.end());
    WriteWholeFile("cut.dat", file);
    EXPECT_EQ(loaded.LoadFromFile("cut.dat"), 0);
    // After the failed load the flow still saves to the original bytes, so none of the partly read
    // data was kept.
    EXPECT_EQ(SaveBody(loaded), body);
}
