/*
 * Checks the story, challenge, ranking and replay saves against files built here byte by byte.
 * SaveFileBytes lays out a save file from the kFields table and a SaveFixture, writing only the
 * scalars that the fixture's version stores. FillLikeFixture fills a live record with the same
 * values, so SaveToFile output can be compared whole. The SaveDataTest fixture gives each test a
 * scratch folder with the user_data folders and a small world map and system setup that the
 * load-time range checks depend on, and restores the globals afterwards. Failure cases arm host
 * faults or a full disk, then read the report log and the recorded message boxes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "core/Log.h"
#include "data/EdSystem.h"
#include "data/EdWorldMap.h"
#include "frontend/ReplayFiles.h"
#include "platform/host/Host.h"
#include "records/RankingFile.h"
#include "records/SaveData.h"
#include "shell/SystemIni.h"
#include "tests/data/RecordTestUtil.h"

namespace {

// One registered scalar. The name is the key SaveFixture::overrides looks up, and files older than
// firstVersion omit the value entirely. kFields must stay in the order the writer uses and its
// values must match FillLikeFixture, or the byte-for-byte comparison breaks.
struct FieldSpec {
    const char* name;
    uint32_t firstVersion;
    int32_t value;   // a value in range, distinct where it matters
};

// The registered scalars in file order, with the first version that stores each.
const FieldSpec kFields[] = {
    {"bStatusStored", 0, 1},  {"nMapX", 0, 4},         {"nMapY", 0, 5},
    {"PlayingItem", 0, 6},    {"nPlaythrough", 0, 2},  {"nStage", 0, 7},
    {"nPart", 0, 1},          {"nStageStartLives", 0, 3}, {"nLives", 0, 2},
    {"nScore", 0, 1200},      {"nTotalScore", 0, 5400}, {"nHighScoreTotal", 0, 9000},
    {"nTimeBonusTotal", 0, 120}, {"nPlayTimeTotal", 0, 45678}, {"nHpTotal", 182, 33},
    {"nSpTotal", 182, 44},    {"bPartChain", 0, 1},    {"nBgm", 0, 5},
    {"nBgmOption", 166, 2},   {"nFacing", 194, 3},     {"bGaveUp", 190, 1},
    {"nPrevMapX", 191, 6},    {"nPrevMapY", 191, 7},   {"nOpenChallenge", 0, 2},
    {"nCurrentSlot", 0, 4},   {"bAutoSave", 169, 1},   {"bRankingPanel", 0, 1},
    {"nRankingKind", 0, 2},   {"bStartPos", 678, 1},   {"nStartX", 678, 11},
    {"nStartY", 678, 12},     {"nStartFacing", 679, 1},
};

// Describes one file for SaveFileBytes. The defaults give the version-751 file that
// FillLikeFixture's record saves to. 751 is above every firstVersion (the highest is 679), so all
// 32 scalars are present. The three array counts default to the sizes the loader keeps: 3
// challenge records for the fixture's 3 stages, 1000 clear flags and 256 common vars.
struct SaveFixture {
    uint32_t version = 751;
    std::map<std::string, int32_t> overrides;
    // Written into each of the 25 group entries, which exist only for versions above 500.
    int32_t storedGroupValue = 0;
    // Number of embedded status records; migration tests set 0.
    int32_t statusRecords = 1;
    int32_t challengeRecords = 3;
    uint32_t clearFlags = 1000;
    uint32_t commonVars = 256;
};

// Returns the override registered under the field's name, else the table value. This lets a test
// change one field without copying the table.
int32_t FieldValue(const SaveFixture& f, const FieldSpec& spec)
{
    auto it = f.overrides.find(spec.name);
    return it == f.overrides.end() ? spec.value : it->second;
}

// A save file written out field by field; the embedded definition of each status record is the
// body of a new character definition.
Bytes SaveFileBytes(const SaveFixture& f)
{
    Bytes b;
    AppendU32(b, f.version);
    // Only fields the version stores are collected. At version 165, for example, the 12 fields
    // with a firstVersion above 165 are dropped and 20 values follow the count. The loader must
    // then give each omitted field its migrated value.
    std::vector<int32_t> values;
    for (const FieldSpec& spec : kFields) {
        if (f.version >= spec.firstVersion) values.push_back(FieldValue(f, spec));
    }
    // The count comes before the values; its first byte, at offset 4 after the version word, is
    // the byte the damaged-file test overwrites.
    AppendU32(b, static_cast<uint32_t>(values.size()));
    for (int32_t v : values) AppendU32(b, static_cast<uint32_t>(v));
    // From version 724 an extra empty string sits between the stage name and the player name, and
    // the count before them goes from 2 to 3.
    AppendU32(b, f.version >= 724 ? 3 : 2);
    AppendString(b, "data\\stg4\\Forest.");
    if (f.version >= 724) AppendString(b, "");
    AppendString(b, "abc");
    // Eight 16-bit words matching the SAVETIME that FillLikeFixture sets. The sixth word, 45, is
    // what the load test reads back as wMinute.
    for (uint16_t w : {2026, 12, 4, 10, 13, 45, 30, 0}) AppendU16(b, w);
    // The 25 stored-group entries appear only above version 500. At exactly 500 the loader has no
    // block to read (see StoredGroupsBoundaryAt500).
    if (f.version > 500) {
        AppendU32(b, 25);
        for (int32_t k = 0; k < 25; ++k) AppendU32(b, static_cast<uint32_t>(f.storedGroupValue));
    }
    AppendU32(b, static_cast<uint32_t>(f.statusRecords));
    // Each status record is a count of 5, the values 10 and 5 (nCarry0 and nCarry1 in
    // FillLikeFixture) followed by zeros, a 0 word, and then a default cEdChara serialized by
    // SaveBody.
    for (int32_t i = 0; i < f.statusRecords; ++i) {
        AppendU32(b, 5);
        for (int32_t v : {10, 5, 0, 0, 0}) AppendU32(b, static_cast<uint32_t>(v));
        AppendU32(b, 0);
        cEdChara chara;
        const Bytes body = SaveBody(chara);
        b.insert(b.end(), body.begin(), body.end());
    }
    // The single high-score entry: Forest with 700, as in FillLikeFixture's HighScores[0];
    // FindStageHighScore reads the 700 back after loading.
    AppendU32(b, 1);
    AppendU32(b, 1);
    AppendU32(b, 700);
    AppendU32(b, 1);
    AppendString(b, "data\\stg4\\Forest.");
    AppendU32(b, static_cast<uint32_t>(f.challengeRecords));
    // Four words per challenge record. Only record 0 is cleared, with a best of 300, matching
    // FillLikeFixture.
    for (int32_t i = 0; i < f.challengeRecords; ++i) {
        AppendU32(b, 2);
        AppendU32(b, i == 0 ? 1 : 0);
        AppendU32(b, i == 0 ? 300 : 0);
        AppendU32(b, 0);
    }
    AppendU32(b, f.clearFlags);
    // Entries 0 and 7 are set. FillLikeFixture sets only entry 7, so the byte comparison also
    // needs Reset to leave entry 0 at 1.
    for (uint32_t i = 0; i < f.clearFlags; ++i) AppendU32(b, i == 0 || i == 7 ? 1 : 0);
    AppendU32(b, f.commonVars);
    // Only common var 255 is nonzero (77), so a shifted or shortened array shows up in the loaded
    // value.
    for (uint32_t i = 0; i < f.commonVars; ++i) AppendU32(b, i == 255 ? 77 : 0);
    return b;
}

// Gives each test the user_data/story, challenge and rpl4 folders inside a scratch folder. It
// replaces g_WorldMap and g_System with small known values and resets g_SaveData. TearDown puts
// the saved globals back and empties SaveSlots, so nothing carries into the next test.
class SaveDataTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        std::filesystem::create_directories("user_data/story");
        std::filesystem::create_directories("user_data/challenge");
        std::filesystem::create_directories("user_data/rpl4");
        // Copied before any change so TearDown can restore them; the plain TESTs further down save
        // and restore these globals themselves.
        m_savedMap = g_WorldMap;
        m_savedSystem = g_System;
        // A 20 by 20 map with its start at (1,2). An out-of-range position such as nMapX 20 is
        // replaced by this start, and ResetProgress uses the same point.
        g_WorldMap.m_nWidth = 20;
        g_WorldMap.m_nHeight = 20;
        g_WorldMap.m_nStartX = 1;
        g_WorldMap.m_nStartY = 2;
        // Three challenge stages. The loader resizes ChallengeRecords to 3 and limits
        // nOpenChallenge to 3.
        g_System.m_nChallengeStages = 3;
        // Four entries each. LoadChallengeSave consults entry 1 and ResetProgress entry 0, which
        // tests change one at a time.
        g_System.m_vStartLives.assign(4, 3);
        g_System.m_vInfiniteLives.assign(4, 0);
        g_SaveData.Reset();
    }
    void TearDown() override
    {
        g_WorldMap = m_savedMap;
        g_System = m_savedSystem;
        g_SaveData.Reset();
        // SaveSlots is global; tests that save assign it 99 entries first.
        SaveSlots.clear();
        ScratchFolderTest::TearDown();
    }
    // The live record as the default fixture holds it.
    static void FillLikeFixture(cSaveData& s)
    {
        s.Reset();
        s.bStatusStored = 1; s.nMapX = 4; s.nMapY = 5; s.PlayingItem = 6; s.nPlaythrough = 2;
        s.nStage = 7; s.nPart = 1; s.nStageStartLives = 3; s.nLives = 2; s.nScore = 1200;
        s.nTotalScore = 5400; s.nHighScoreTotal = 9000; s.nTimeBonusTotal = 120;
        s.nPlayTimeTotal = 45678; s.nHpTotal = 33; s.nSpTotal = 44; s.bPartChain = 1; s.nBgm = 5;
        s.nBgmOption = 2; s.nFacing = 3; s.bGaveUp = 1; s.nPrevMapX = 6; s.nPrevMapY = 7;
        s.nOpenChallenge = 2; s.nCurrentSlot = 4; s.bAutoSave = 1; s.bRankingPanel = 1;
        s.nRankingKind = 2; s.bStartPos = 1; s.nStartX = 11; s.nStartY = 12; s.nStartFacing = 1;
        s.CurrentStageName = "data\\stg4\\Forest.";
        s.strPlayerName = "abc";
        s.SaveTime = SAVETIME{2026, 12, 4, 10, 13, 45, 30, 0};
        s.CharaStatus[0].nCarry0 = 10;
        s.CharaStatus[0].nCarry1 = 5;
        s.HighScores.resize(1);
        s.HighScores[0].strName = "data\\stg4\\Forest.";
        s.HighScores[0].nScore = 700;
        s.ChallengeRecords.resize(3);
        s.ChallengeRecords[0].bCleared = 1;
        s.ChallengeRecords[0].nBest = 300;
        s.ClearFlags[7] = 1;
        s.CommonVars[255] = 77;
    }
    cEdWorldMap m_savedMap;
    cEdSystem m_savedSystem;
};

TEST_F(SaveDataTest, Version751FileWithOneStatusRecordByteForByte)
{
    FillLikeFixture(g_SaveData);
    // Slot 4's name Story05.dat in the game's backslash form; the host reads it back through the
    // slash form below.
    ASSERT_EQ(g_SaveData.SaveToFile("user_data\\story\\Story05.dat"), 1);
    EXPECT_EQ(ReadWholeFile("user_data/story/Story05.dat"), SaveFileBytes(SaveFixture{}));
    // Only the file itself remains in the folder, so nothing written on the way to it is left
    // behind.
    EXPECT_EQ(FolderNames("user_data/story"), std::vector<std::string>{"Story05.dat"});

    cSaveData loaded;
    ASSERT_EQ(loaded.LoadFromFile("user_data\\story\\Story05.dat"), 1);
    EXPECT_EQ(loaded.nPlayTimeTotal, 45678);
    EXPECT_EQ(loaded.nStartFacing, 1);
    EXPECT_EQ(loaded.CurrentStageName, "data\\stg4\\Forest.");
    EXPECT_EQ(loaded.strPlayerName, "abc");
    EXPECT_EQ(loaded.SaveTime.wMinute, 45);
    ASSERT_EQ(loaded.CharaStatus.size(), 1u);
    EXPECT_EQ(loaded.CharaStatus[0].nCarry0, 10);
    EXPECT_EQ(loaded.FindStageHighScore("data\\stg4\\Forest."), 700);
    EXPECT_EQ(loaded.ChallengeRecords[0].nBest, 300);
    EXPECT_EQ(loaded.ClearFlags[7], 1);
    EXPECT_EQ(loaded.CommonVars[255], 77);
}

// Each migration boundary: the version before lacks the field (it gets its migrated value, whatever
// the record held), the version at the boundary reads it from the file.
TEST_F(SaveDataTest, MigrationBoundaries)
{
    // One boundary check: the file version, the field to read after loading, and the value it must
    // hold.
    struct Case {
        uint32_t version;
        const char* field;
        int32_t want;
    };
    // Pairs straddle each firstVersion. For example, 165 is below nBgmOption's 166, so the file
    // omits it and the load gives 1; at 166 the stored 2 is read. nFacing loads as 0 at 193 even
    // though the live record held 2.
    const Case cases[] = {
        {165, "nBgmOption", 1},  {166, "nBgmOption", 2},
        {168, "bAutoSave", 0},   {169, "bAutoSave", 1},
        {181, "nHpTotal", 0},    {182, "nHpTotal", 33},
        {181, "nSpTotal", 0},    {182, "nSpTotal", 44},
        {189, "bGaveUp", 0},     {190, "bGaveUp", 1},
        {190, "nPrevMapX", 0},   {191, "nPrevMapX", 6},
        {190, "nPrevMapY", 0},   {191, "nPrevMapY", 7},
        {193, "nFacing", 0},     {194, "nFacing", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.field << " at version " << c.version);
        SaveFixture f;
        f.version = c.version;
        f.statusRecords = 0;   // an old file holds its definitions in their old layout
        WriteWholeFile("user_data/story/Story01.dat", SaveFileBytes(f));
        // The live record holds other values, so a kept value cannot pass for a migrated one.
        g_SaveData.Reset();
        g_SaveData.nBgmOption = 9; g_SaveData.bAutoSave = 9; g_SaveData.nHpTotal = 9;
        g_SaveData.nSpTotal = 9; g_SaveData.bGaveUp = 9; g_SaveData.nPrevMapX = 9;
        g_SaveData.nPrevMapY = 9; g_SaveData.nFacing = 2;
        // Slot index 0 is Story01.dat; the file number is the index plus one.
        ASSERT_EQ(LoadStorySlot(0), 1);
        // Keyed by name so each case's field is picked by c.field without a switch.
        const std::map<std::string, int32_t> got = {
            {"nBgmOption", g_SaveData.nBgmOption}, {"bAutoSave", g_SaveData.bAutoSave},
            {"nHpTotal", g_SaveData.nHpTotal},     {"nSpTotal", g_SaveData.nSpTotal},
            {"bGaveUp", g_SaveData.bGaveUp},       {"nPrevMapX", g_SaveData.nPrevMapX},
            {"nPrevMapY", g_SaveData.nPrevMapY},   {"nFacing", g_SaveData.nFacing},
        };
        EXPECT_EQ(got.at(c.field), c.want);
        // The fields before and after the missing ones still land in their own members.
        EXPECT_EQ(g_SaveData.nOpenChallenge, 2);
        EXPECT_EQ(g_SaveData.nRankingKind, 2);
        EXPECT_EQ(g_SaveData.strPlayerName, "abc");
        EXPECT_EQ(g_SaveData.CommonVars[255], 77);
    }
}

TEST_F(SaveDataTest, StoredGroupsBoundaryAt500)
{
    // At 500 the file has no group block. The loader still makes 25 entries, all 1. At 501 the
    // stored zeros are read, and they differ from that default.
    SaveFixture f;
    f.version = 500;
    f.statusRecords = 0;
    WriteWholeFile("user_data/story/Story01.dat", SaveFileBytes(f));
    ASSERT_EQ(LoadStorySlot(0), 1);
    ASSERT_EQ(g_SaveData.StoredGroups.size(), 25u);
    for (int32_t v : g_SaveData.StoredGroups) EXPECT_EQ(v, 1);

    f.version = 501;
    f.storedGroupValue = 0;
    WriteWholeFile("user_data/story/Story01.dat", SaveFileBytes(f));
    ASSERT_EQ(LoadStorySlot(0), 1);
    ASSERT_EQ(g_SaveData.StoredGroups.size(), 25u);
    for (int32_t v : g_SaveData.StoredGroups) EXPECT_EQ(v, 0);
}

TEST_F(SaveDataTest, UntrustedValuesAndShortVectorsAreBroughtIntoRange)
{
    SaveFixture f;
    // Each override is outside its range: nMapX 20 is one past the 20-wide map and nMapY is
    // negative. Checks below show the position falls back to the map start (1,2), the slot to -1,
    // nRankingKind and nFacing to 0, and nOpenChallenge to the 3 stages.
    f.overrides = {{"nMapX", 20}, {"nMapY", -3}, {"nCurrentSlot", 99}, {"nRankingKind", 7},
                   {"nFacing", -1}, {"nOpenChallenge", 50}, {"nPrevMapX", 400}};
    f.statusRecords = 0;
    // The array counts are wrong on purpose: 0 status records still yield one, 7 challenge records
    // are cut to 3, and the short clear-flag and common-var arrays grow to 1000 and 256 while
    // keeping the values read.
    f.challengeRecords = 7;
    f.clearFlags = 3;
    f.commonVars = 10;
    WriteWholeFile("user_data/story/Story01.dat", SaveFileBytes(f));
    ASSERT_EQ(LoadStorySlot(0), 1);
    EXPECT_EQ(g_SaveData.nMapX, 1);
    EXPECT_EQ(g_SaveData.nMapY, 2);
    EXPECT_EQ(g_SaveData.nCurrentSlot, -1);
    EXPECT_EQ(g_SaveData.nRankingKind, 0);
    EXPECT_EQ(g_SaveData.nFacing, 0);
    EXPECT_EQ(g_SaveData.nOpenChallenge, 3);
    EXPECT_LT(g_SaveData.nPrevMapX, 20);
    EXPECT_EQ(g_SaveData.CharaStatus.size(), 1u);
    EXPECT_EQ(g_SaveData.ChallengeRecords.size(), 3u);
    EXPECT_EQ(g_SaveData.ClearFlags.size(), 1000u);
    EXPECT_EQ(g_SaveData.ClearFlags[0], 1);
    EXPECT_EQ(g_SaveData.CommonVars.size(), 256u);
}

TEST_F(SaveDataTest, DamagedSlotLeavesTheLiveRecordAndIsNotListed)
{
    // Three damaged forms: cut after 100 bytes, the last byte dropped, and an impossible field
    // count. Each load must return 0 and leave the live record as it was.
    const Bytes full = SaveFileBytes(SaveFixture{});
    const Bytes damaged[] = {
        Bytes(full.begin(), full.begin() + 100),
        Bytes(full.begin(), full.end() - 1),
        [&] {
            Bytes b = full;
            b[4] = 200;   // more fields than the record has
            return b;
        }(),
    };
    for (const Bytes& b : damaged) {
        WriteWholeFile("user_data/story/Story03.dat", b);
        g_SaveData.Reset();
        // Marker values; if a failed load copied anything partial, these would change.
        g_SaveData.nTotalScore = 4242;
        g_SaveData.CommonVars[1] = 5;
        EXPECT_EQ(LoadStorySlot(2), 0);
        EXPECT_EQ(g_SaveData.nTotalScore, 4242);
        EXPECT_EQ(g_SaveData.CommonVars[1], 5);
        EXPECT_EQ(g_SaveData.CommonVars.size(), 256u);

        std::vector<cSaveSlotInfo> list;
        LoadSaveSlotList(list);
        // The list always has 99 entries, one per slot, and a file that fails to load is listed as
        // not valid.
        ASSERT_EQ(list.size(), 99u);
        EXPECT_EQ(list[2].bValid, 0);
    }
    // A whole file in the last slot is listed at index 98 with its stored year. Slot 0, which has
    // no file, stays not valid.
    WriteWholeFile("user_data/story/Story99.dat", full);
    std::vector<cSaveSlotInfo> list;
    LoadSaveSlotList(list);
    EXPECT_EQ(list[98].bValid, 1);
    EXPECT_EQ(list[98].SaveTime.wYear, 2026);
    EXPECT_EQ(list[0].bValid, 0);
}

TEST_F(SaveDataTest, SlotPathsAndAFailedWriteIsNotShownAsSaved)
{
    const struct {
        int32_t slot;
        const char* path;
    } cases[] = {{0, "user_data\\story\\Story01.dat"}, {8, "user_data\\story\\Story09.dat"},
                 {98, "user_data\\story\\Story99.dat"}};
    for (const auto& c : cases) {
        std::string path;
        BuildStorySlotPath(path, c.slot);
        EXPECT_EQ(path, c.path);
    }

    // SaveStorySlot marks the slot's entry in SaveSlots, so the vector needs all 99 entries first.
    SaveSlots.assign(99, cSaveSlotInfo{});
    // On success the entry becomes valid with a nonzero save year.
    ASSERT_EQ(SaveStorySlot(4), 1);
    EXPECT_EQ(SaveSlots[4].bValid, 1);
    EXPECT_NE(SaveSlots[4].SaveTime.wYear, 0);
    EXPECT_TRUE(std::filesystem::exists("user_data/story/Story05.dat"));

    // With the folder gone the write fails; the slot's entry must stay not valid rather than look
    // saved.
    std::filesystem::remove_all("user_data/story");
    EXPECT_EQ(SaveStorySlot(5), 0);
    EXPECT_EQ(SaveSlots[5].bValid, 0);
}

TEST_F(SaveDataTest, EveryFailedSaveIsReportedAlike)
{
    ASSERT_TRUE(CreateReportLog("Report_Game.txt"));
    // A cause of failure, the step that arranges it, and the reason text both log lines must
    // carry.
    struct Case {
        const char* name;
        void (*arrange)();
        const char* reason;   // the host's words for why
    };
    const Case cases[] = {
        {"the file cannot be made", [] { HostArmFault(HostFault::FileOpen); }, "No such file or directory"},
        {"the folder is missing", [] { std::filesystem::remove_all("user_data/story"); }, "No such file or directory"},
        // Written whole, but the old file cannot be replaced: a folder holds its name.
        {"the old file cannot be replaced",
         [] { std::filesystem::create_directories("user_data/story/Story03.dat/inside"); }, "Is a directory"},
        {"the disk is full when the file is flushed", [] { HostArmFault(HostFault::FileFlush); },
         "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("Report_Game.txt");
        ASSERT_TRUE(CreateReportLog("Report_Game.txt"));
        // Each case starts from a fresh log, an empty folder and an empty slot list, so one case's
        // leftovers cannot satisfy the next.
        std::filesystem::remove_all("user_data/story");
        std::filesystem::create_directories("user_data/story");
        SaveSlots.assign(99, cSaveSlotInfo{});
        c.arrange();
        EXPECT_EQ(SaveStorySlot(2), 0);
        // Disarmed right after the save so reading the log and the folder is not hit by the fault.
        HostDisarmAllFaults();
        EXPECT_EQ(SaveSlots[2].bValid, 0);
        // Nothing is left beside the slot's name.
        if (std::filesystem::exists("user_data/story")) {
            for (const std::string& name : FolderNames("user_data/story")) EXPECT_EQ(name, "Story03.dat");
        }
        const Bytes bytes = ReadWholeFile("Report_Game.txt");
        const std::string log(bytes.begin(), bytes.end());
        // Two lines per failure: one names the file path and one names the slot as the player
        // counts it, 3 for index 2.
        EXPECT_NE(log.find("user_data\\story\\Story03.dat : could not be written (" + std::string(c.reason) + ")"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("story slot 3 could not be written (" + std::string(c.reason) + ")"), std::string::npos)
            << log;
    }
}

// The story slots, the challenge save, the rankings and a replay: a file that cannot be written is
// shown in the same box, in the dialogs' language, and the file as it was stays.
TEST_F(SaveDataTest, AFailedSaveOfAPlayerFileIsShownAndKeepsTheOldFile)
{
    struct Writer {
        const char* name;
        const char* hostPath;
        int (*save)();
        const char* japanese;
        const char* english;
    };
    const Writer writers[] = {
        {"story slot", "user_data/story/Story03.dat", [] { return SaveStorySlot(2); },
         "スロット 3 に保存できませんでした！", "Could not save to slot 3."},
        {"challenge save", "user_data/challenge/Challenge.dat", [] { return SaveChallengeSave(); },
         "チャレンジの記録を保存できませんでした！", "Could not save the challenge records."},
        {"rankings", "user_data/story/Forest.rkg",
         [] { return SaveRankingFile(g_RankingFile, 0, "data\\stg4\\Forest."); },
         "ランキングを保存できませんでした！", "Could not save the rankings."},
        {"replay", "user_data/rpl4/Forest.rpl4_751", [] { return SaveReplayFile("user_data\\rpl4\\Forest.rpl4_751", 0); },
         "リプレイファイル user_data\\rpl4\\Forest.rpl4_751 を保存できませんでした！",
         "Could not save the replay file user_data\\rpl4\\Forest.rpl4_751."},
    };
    struct Failure {
        const char* name;
        bool bFullDisk;       // else the new file cannot be made
        const char* reason;   // the host's words for why, on the box's last line
    };
    const Failure failures[] = {{"the new file cannot be made", false, "No such file or directory"},
                                {"the disk fills as it is written", true, "File too large"}};
    const Bytes old = {'o', 'l', 'd'};
    // Restored after the loops so later tests see the language they started with.
    const int32_t savedEnglish = SystemIni.English;
    for (const Writer& w : writers) {
        for (const Failure& f : failures) {
            for (int32_t bEnglish = 0; bEnglish < 2; ++bEnglish) {
                SCOPED_TRACE(::testing::Message() << w.name << ", " << f.name << (bEnglish ? ", English" : ""));
                SystemIni.English = bEnglish;
                HostClearRecordedMessageBoxes();
                WriteWholeFile(w.hostPath, old);
                // The listing before and after must match, so any extra file left by a failed save
                // would show.
                const std::string folder = std::filesystem::path(w.hostPath).parent_path().string();
                const std::vector<std::string> before = FolderNames(folder);
                if (f.bFullDisk) {
                    // The full-disk state lasts only for this block; it ends before the file and
                    // folder checks.
                    const cFullDisk full(16);
                    EXPECT_EQ(w.save(), 0);
                } else {
                    HostArmFault(HostFault::FileOpen);
                    EXPECT_EQ(w.save(), 0);
                    HostDisarmAllFaults();
                }
                EXPECT_EQ(ReadWholeFile(w.hostPath), old);
                EXPECT_EQ(FolderNames(folder), before);
                const std::vector<RecordedMessageBox> boxes = HostRecordedMessageBoxes();
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, std::string(bEnglish ? w.english : w.japanese) + "\n" + f.reason);
                EXPECT_EQ(boxes[0].caption, bEnglish ? "Save" : "セーブ");
            }
        }
        // Written as asked, nobody is told anything.
        HostClearRecordedMessageBoxes();
        // Faults are off here, so the save succeeds and the old bytes are replaced.
        EXPECT_EQ(w.save(), 1) << w.name;
        EXPECT_NE(ReadWholeFile(w.hostPath), old) << w.name;
        EXPECT_TRUE(HostRecordedMessageBoxes().empty()) << w.name;
    }
    SystemIni.English = savedEnglish;
    // A game mode that keeps no rankings has no file to fail.
    EXPECT_EQ(SaveRankingFile(g_RankingFile, 3, "data\\stg4\\Forest."), 0);
    EXPECT_TRUE(HostRecordedMessageBoxes().empty());
}

// The folder's flush after the rename fails (a failing disk): the new file stands in place of the
// old one, so the save is made. What the player sees follows the file: no box says it failed, and
// the slot list shows the time the slot's file holds; the report log keeps what the disk did not
// confirm.
TEST_F(SaveDataTest, ASaveWhoseFileTakesItsPlaceIsShownAsMadeWhenTheDiskDoesNotConfirmItsFolder)
{
    // projectPath is the backslash form the report log prints; hostPath is what the test reads.
    struct Writer {
        const char* name;
        const char* hostPath;
        const char* projectPath;
        int (*save)();
    };
    const Writer writers[] = {
        {"story slot", "user_data/story/Story03.dat", "user_data\\story\\Story03.dat", [] { return SaveStorySlot(2); }},
        {"challenge save", "user_data/challenge/Challenge.dat", "user_data\\challenge\\Challenge.dat",
         [] { return SaveChallengeSave(); }},
        {"rankings", "user_data/story/Forest.rkg", "user_data\\story\\Forest.rkg",
         [] { return SaveRankingFile(g_RankingFile, 0, "data\\stg4\\Forest."); }},
        {"replay", "user_data/rpl4/Forest.rpl4_751", "user_data\\rpl4\\Forest.rpl4_751",
         [] { return SaveReplayFile("user_data\\rpl4\\Forest.rpl4_751", 0); }},
    };
    const Bytes old = {'o', 'l', 'd'};
    // The slot list as a save of long ago left it.
    SaveSlots.assign(99, cSaveSlotInfo{});
    SaveSlots[2].bValid = 1;
    SaveSlots[2].SaveTime.wYear = 2001;
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        std::filesystem::remove("Report_Game.txt");
        ASSERT_TRUE(CreateReportLog("Report_Game.txt"));
        WriteWholeFile(w.hostPath, old);
        HostClearRecordedMessageBoxes();
        // Only the folder's flush after the rename fails. The new file is already in place, so the
        // save must return 1 and show no box.
        HostArmFault(HostFault::FolderFlush);
        EXPECT_EQ(w.save(), 1);
        HostDisarmAllFaults();
        EXPECT_NE(ReadWholeFile(w.hostPath), old);
        EXPECT_TRUE(HostRecordedMessageBoxes().empty());
        const Bytes bytes = ReadWholeFile("Report_Game.txt");
        const std::string log(bytes.begin(), bytes.end());
        EXPECT_NE(log.find(std::string(w.projectPath) +
                           " : written, but the disk did not confirm the flush of its folder (Input/output error)"),
                  std::string::npos)
            << log;
        // No line in the log may say the file could not be written.
        EXPECT_EQ(log.find("could not"), std::string::npos) << log;
    }
    // The story slot's line in the list is the one its file gives.
    std::vector<cSaveSlotInfo> listed;
    LoadSaveSlotList(listed);
    ASSERT_EQ(listed[2].bValid, 1);
    EXPECT_NE(listed[2].SaveTime.wYear, 2001);
    EXPECT_EQ(SaveSlots[2].bValid, 1);
    // Compares the whole SAVETIME, so SaveSlots[2] must carry every word of the time stored in the
    // file, not just a new year.
    EXPECT_EQ(std::memcmp(&SaveSlots[2].SaveTime, &listed[2].SaveTime, sizeof(SAVETIME)), 0);
}

TEST_F(SaveDataTest, ChallengeSaveMissingLeavesTheRecordAndLoadsWithItsLivesRule)
{
    // Set before the load so a missing file can be seen to leave the record alone.
    g_SaveData.nTotalScore = 11;
    EXPECT_EQ(LoadChallengeSave(), 0);
    EXPECT_EQ(g_SaveData.nTotalScore, 11);

    SaveFixture f;
    // Entry 1 keeps finite lives, so the stored 999999 is not kept; the load sets nLives to that
    // entry's start lives, 5.
    f.overrides = {{"nLives", 999999}, {"nStageStartLives", 999999}};
    WriteWholeFile("user_data/challenge/Challenge.dat", SaveFileBytes(f));
    g_System.m_vStartLives[1] = 5;
    ASSERT_EQ(LoadChallengeSave(), 1);
    EXPECT_EQ(g_SaveData.nLives, 5);

    g_System.m_vInfiniteLives[1] = 1;
    // With entry 1 infinite, the file's 2 lives and its stored start lives of 3 both become 999999
    // on load.
    f.overrides = {{"nLives", 2}};
    WriteWholeFile("user_data/challenge/Challenge.dat", SaveFileBytes(f));
    ASSERT_EQ(LoadChallengeSave(), 1);
    EXPECT_EQ(g_SaveData.nLives, 999999);
    EXPECT_EQ(g_SaveData.nStageStartLives, 999999);

    // Infinite lives are saved as they are.
    ASSERT_EQ(SaveChallengeSave(), 1);
    // LoadFromFile applies no lives rule, so reading 999999 here shows the save wrote the value
    // unchanged.
    cSaveData again;
    ASSERT_EQ(again.LoadFromFile("user_data\\challenge\\Challenge.dat"), 1);
    EXPECT_EQ(again.nLives, 999999);
}

TEST_F(SaveDataTest, NewGamesAndPlaythroughs)
{
    // ResetProgress takes nStageStartLives from entry 0 (4 here). The position comes from the map
    // start, the slot goes to -1, the name to "aaa" and clear flag 0 to 1.
    g_System.m_vStartLives[0] = 4;
    g_SaveData.nTotalScore = 9;
    g_SaveData.ResetProgress();
    EXPECT_EQ(g_SaveData.nMapX, 1);
    EXPECT_EQ(g_SaveData.nMapY, 2);
    EXPECT_EQ(g_SaveData.nStageStartLives, 4);
    EXPECT_EQ(g_SaveData.nLives, 3);
    EXPECT_EQ(g_SaveData.nTotalScore, 0);
    EXPECT_EQ(g_SaveData.nOpenChallenge, 1);
    EXPECT_EQ(g_SaveData.nCurrentSlot, -1);
    EXPECT_EQ(g_SaveData.strPlayerName, "aaa");
    EXPECT_EQ(g_SaveData.ClearFlags[0], 1);

    // With entry 0 infinite, ResetProgress sets nLives to 999999 instead of 3.
    g_System.m_vInfiniteLives[0] = 1;
    g_SaveData.ResetProgress();
    EXPECT_EQ(g_SaveData.nLives, 999999);

    // BeginNewPlaythrough must move the position back to the map start, count the playthrough and
    // clear clear flag 0.
    g_SaveData.nMapX = 9;
    g_SaveData.BeginNewPlaythrough();
    EXPECT_EQ(g_SaveData.nPlaythrough, 1);
    EXPECT_EQ(g_SaveData.ClearFlags[0], 0);
    EXPECT_EQ(g_SaveData.nMapX, 1);
}

TEST(SetCurrentStageName, KeyFormOfStageNames)
{
    const struct {
        const char* name;
        const char* key;
        int32_t partChain;
    } cases[] = {
        {"data\\stg4\\c03-1.stg4_002", "data\\stg4\\c03.", 1},
        {"data\\stg4\\c01-1.stg4_003", "data\\stg4\\c01.", 1},
        {"Stage.stg4_000", "Stage.", 0},
        {"data\\stg4\\Forest.stg4_001", "data\\stg4\\Forest.", 0},
        {"a-1-1.stg4_000", "a-1.", 1},
        {"Cave-2.stg4_000", "Cave-2.", 0},
        {"NoDot", "", 0},
        {"", "", 0},
        {"x-1", "x.", 1},
        {"-", "", 0},
    };
    cSaveData save;
    for (const auto& c : cases) {
        save.bPartChain = 7;
        save.SetCurrentStageName(c.name);
        EXPECT_EQ(save.CurrentStageName, c.key) << c.name;
        EXPECT_EQ(save.bPartChain, c.partChain) << c.name;
    }
}

TEST(StageHighScores, RecordedOncePerStageAndRaisedOnlyByHigherScores)
{
    // A stage's first score adds to the total (100 + 50 = 150). A lower score (80) changes
    // nothing, and a higher one raises the total by the difference (130 - 100 gives 180). Lookup
    // is case-sensitive, and repeat stages add no entries.
    cSaveData save;
    save.RecordStageHighScore("A.", 100);
    save.RecordStageHighScore("B.", 50);
    EXPECT_EQ(save.nHighScoreTotal, 150);
    save.RecordStageHighScore("A.", 80);
    EXPECT_EQ(save.nHighScoreTotal, 150);
    EXPECT_EQ(save.FindStageHighScore("A."), 100);
    save.RecordStageHighScore("A.", 130);
    EXPECT_EQ(save.nHighScoreTotal, 180);
    EXPECT_EQ(save.FindStageHighScore("a."), 0);
    EXPECT_EQ(save.HighScores.size(), 2u);
}

TEST(StageHighScores, TotalCountsOnlyStagesOfTheWorldMap)
{
    const cEdWorldMap saved = g_WorldMap;
    // Two stage files on one world map entry. "w01-1.stg4" must match the key "data\stg4\w01.", so
    // IsStageOnWorldMap compares the keys that SetCurrentStageName would form.
    g_WorldMap.m_vEntry.assign(1, cEdWorldEntry());
    g_WorldMap.m_vEntry[0].m_vEntryItem.assign(2, cEdWorldEntryItem());
    g_WorldMap.m_vEntry[0].m_vEntryItem[0].m_nKind = 0;
    g_WorldMap.m_vEntry[0].m_vEntryItem[0].m_strStageFile = "data\\stg4\\w01-1.stg4";
    g_WorldMap.m_vEntry[0].m_vEntryItem[1].m_nKind = 0;
    g_WorldMap.m_vEntry[0].m_vEntryItem[1].m_strStageFile = "data\\stg4\\Forest.stg4";
    EXPECT_EQ(IsStageOnWorldMap("data\\stg4\\w01."), 1);
    EXPECT_EQ(IsStageOnWorldMap("data\\stg4\\Forest."), 1);
    EXPECT_EQ(IsStageOnWorldMap("data\\stg4\\Lake."), 0);
    cSaveData save;
    save.RecordStageHighScore("data\\stg4\\w01.", 10);
    save.RecordStageHighScore("data\\stg4\\Lake.", 1000);
    save.RecordStageHighScore("data\\stg4\\Forest.", 5);
    // The recount sums only stages on the map: 10 + 5 = 15, leaving out Lake's 1000.
    save.RecountHighScoreTotal();
    EXPECT_EQ(save.nHighScoreTotal, 15);
    g_WorldMap = saved;
}

TEST(RankingKindStep, StepsOverTheEnabledKinds)
{
    const cEdSystem saved = g_System;
    // Ranking 0 enables kinds 0, 2 and 4. Stepping skips disabled kinds and wraps: 4 + 1 gives 0,
    // and 4 - 3 goes 2, 0, then 4. A step of 0 keeps an enabled kind and moves a disabled one
    // forward to the next enabled kind (1 to 2, 3 to 4).
    g_System.m_vRanking.assign(4, cEdRankingSetting());
    g_System.m_vRanking[0].m_bEnabled = 1;
    g_System.m_vRanking[0].m_vKind = {1, 0, 1, 0, 1};
    const struct {
        int32_t from, step, want;
    } cases[] = {{0, 1, 2}, {2, 1, 4}, {4, 1, 0}, {0, 2, 4}, {0, -1, 4}, {2, -1, 0},
                 {1, 0, 2}, {2, 0, 2}, {3, 0, 4}, {4, -3, 4}};
    cSaveData save;
    for (const auto& c : cases) {
        save.nRankingKind = c.from;
        save.StepEnabledMenuItem(0, c.step);
        EXPECT_EQ(save.nRankingKind, c.want) << c.from << " step " << c.step;
    }
    // Ranking 1 has no enabled kind, so stepping leaves nRankingKind at 3.
    g_System.m_vRanking[1].m_vKind = {0, 0, 0, 0, 0};
    save.nRankingKind = 3;
    save.StepEnabledMenuItem(1, 1);
    EXPECT_EQ(save.nRankingKind, 3);
    g_System = saved;
}

}  // namespace
