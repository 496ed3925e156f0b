// Replays: the run-length streams, the replay file read and written byte for byte, damaged files
// refused without touching the live records, the default file name, the F1/F2 save keys and the
// main window's save request.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/MainWindow.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "data/EdWorldMap.h"
#include "frontend/ReplayFiles.h"
#include "platform/host/Host.h"
#include "platform/win/HostDialog.h"
#include "platform/win/HostInput.h"
#include "platform/win/WinKeyboard.h"
#include "platform/win/WinMessage.h"
#include "records/Replay.h"
#include "records/SaveData.h"
#include "shell/MainWindowProc.h"
#include "shell/SceneManager.h"
#include "shell/SystemIni.h"
#include "shell/ShellGlobals.h"
#include "stage/ReplayKeys.h"
#include "tests/data/StageFixtures.h"
#include "tests/platform/TestWindow.h"

namespace {

// ---- streams ----

struct Frame {
    // The two words recorded each frame; each gets its own stream of values and runs.
    int16_t w0;
    int16_t w1;
};

TEST(ReplayStreams, RecordsRunsAndPlaysThemBackUntilTheEnd)
{
    cReplay replay;
    const Frame frames[] = {{0, 0}, {0, 0}, {1, 0}};
    // A repeated value lengthens the last run and a changed one starts a new value and run: {0,0},
    // {0,0}, {1,0} gives word 0 the values {0, 1} with runs {2, 1} and word 1 the value {0} with
    // run {3}.
    for (const Frame& f : frames) replay.RecordReplayFrame(f.w0, f.w1);
    EXPECT_EQ(replay.vWord0, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(replay.vRun0, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(replay.vWord1, (std::vector<int16_t>{0}));
    EXPECT_EQ(replay.vRun1, (std::vector<int32_t>{3}));
    EXPECT_EQ(replay.FrameCount(), 3);

    for (const Frame& f : frames) {
        int16_t w0 = -1, w1 = -1;
        // PlayReplayFrame returns 0 while frames remain and fills both words.
        ASSERT_EQ(replay.PlayReplayFrame(w0, w1), 0);
        EXPECT_EQ(w0, f.w0);
        EXPECT_EQ(w1, f.w1);
    }
    int16_t w0 = 7, w1 = 8;
    // Past the last frame it returns 1.
    EXPECT_EQ(replay.PlayReplayFrame(w0, w1), 1);
    EXPECT_EQ(w0, 7);   // the outputs are left as they were
    EXPECT_EQ(w1, 8);

    // Rewound, the same frames come again.
    replay.RewindPlayback();
    // RewindPlayback sets the play position back to the first frame.
    ASSERT_EQ(replay.PlayReplayFrame(w0, w1), 0);
    EXPECT_EQ(w0, 0);
}

TEST(ReplayStreams, StreamsOfDifferentRunsEndTogether)
{
    // Buttons change every frame while the direction is held: each stream has its own runs.
    cReplay replay;
    // The direction word stays 8 while i & 1 alternates 0, 1, 0, 1, 0, so word 0 has one run of 5
    // and word 1 five runs of 1.
    for (int16_t i = 0; i < 5; ++i) replay.RecordReplayFrame(8, static_cast<int16_t>(i & 1));
    EXPECT_EQ(replay.vRun0, (std::vector<int32_t>{5}));
    EXPECT_EQ(replay.vRun1, (std::vector<int32_t>{1, 1, 1, 1, 1}));
    int16_t w0 = 0, w1 = 0;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(replay.PlayReplayFrame(w0, w1), 0);
        EXPECT_EQ(w1, i & 1);
    }
    // Both streams run out after the fifth frame, so the sixth call returns 1.
    EXPECT_EQ(replay.PlayReplayFrame(w0, w1), 1);
}

TEST(ReplayStreams, CopyTakesStreamsAndSeedButNotThePlaybackPositionAndClearEmpties)
{
    cReplay a;
    a.nSeed = 1234;
    a.RecordReplayFrame(1, 2);
    a.RecordReplayFrame(3, 4);
    cReplay b;
    // A play position set on the target before the copy survives it.
    b.nPlayIndex0 = 1;
    b.CopyReplay(a);
    EXPECT_EQ(b.vWord0, a.vWord0);
    EXPECT_EQ(b.vRun1, a.vRun1);
    EXPECT_EQ(b.nSeed, 1234);
    EXPECT_EQ(b.nPlayIndex0, 1);
    // Clear empties all four streams and zeroes the seed, so a cleared replay ends on its first
    // play.
    a.Clear();
    EXPECT_TRUE(a.vWord0.empty() && a.vWord1.empty() && a.vRun0.empty() && a.vRun1.empty());
    EXPECT_EQ(a.nSeed, 0);
    int16_t w0 = 0, w1 = 0;
    EXPECT_EQ(a.PlayReplayFrame(w0, w1), 1);
}

// ---- files ----

Bytes ReplayPart(int32_t nSeed, const std::vector<int16_t>& w0, const std::vector<int16_t>& w1,
                 const std::vector<int32_t>& r0, const std::vector<int32_t>& r1, uint32_t nCount0 = UINT32_MAX)
{
    Bytes b;
    AppendU32(b, 1);   // one field block: the seed
    AppendU32(b, static_cast<uint32_t>(nSeed));
    AppendU32(b, 0);   // no strings
    // nCount0 lets a case store a count for stream 0 that disagrees with the values written;
    // UINT32_MAX means the true count.
    AppendU32(b, nCount0 != UINT32_MAX ? nCount0 : static_cast<uint32_t>(w0.size()));
    // Each stream follows as its count and then its items: the values of word 0, then of word 1,
    // then the runs of word 0 and of word 1.
    for (int16_t w : w0) AppendU16(b, static_cast<uint16_t>(w));
    AppendU32(b, static_cast<uint32_t>(w1.size()));
    for (int16_t w : w1) AppendU16(b, static_cast<uint16_t>(w));
    AppendU32(b, static_cast<uint32_t>(r0.size()));
    for (int32_t r : r0) AppendU32(b, static_cast<uint32_t>(r));
    AppendU32(b, static_cast<uint32_t>(r1.size()));
    for (int32_t r : r1) AppendU32(b, static_cast<uint32_t>(r));
    return b;
}

// A progress snapshot in the save-slot layout of version 751, without the leading version: story
// stage 3 with 4 lives and a score of 1200, common variable 255 = 77, two challenge records.
Bytes SnapshotPart()
{
    Bytes b;
    // 32 fields, the ones named below set and the rest zero.
    std::vector<int32_t> fields(32, 0);
    fields[5] = 3;      // nStage
    fields[6] = 1;      // nPart
    fields[7] = 5;      // nStageStartLives
    fields[8] = 4;      // nLives
    fields[9] = 1200;   // nScore
    fields[23] = 1;     // nOpenChallenge
    fields[24] = -1;    // nCurrentSlot
    AppendU32(b, static_cast<uint32_t>(fields.size()));
    for (int32_t v : fields) AppendU32(b, static_cast<uint32_t>(v));
    // Three strings follow, the third of which the read gives back as strPlayerName.
    AppendU32(b, 3);
    AppendString(b, "data\\stg4\\Forest.");
    AppendString(b, "");
    AppendString(b, "abc");
    for (uint16_t w : {2026, 12, 4, 10, 13, 45, 30, 0}) AppendU16(b, w);
    AppendU32(b, 25);
    for (int i = 0; i < 25; ++i) AppendU32(b, 0);
    AppendU32(b, 1);
    cSavedCharaStatus status;
    // A count of 1 and the bytes of one default cSavedCharaStatus.
    const Bytes body = SaveBody(status);
    b.insert(b.end(), body.begin(), body.end());
    AppendU32(b, 1);   // one stage high score
    AppendU32(b, 1);
    AppendU32(b, 700);
    AppendU32(b, 1);
    AppendString(b, "data\\stg4\\Forest.");
    AppendU32(b, 2);   // challenge records
    for (int i = 0; i < 2; ++i) {
        AppendU32(b, 2);
        AppendU32(b, i == 0 ? 1 : 0);
        AppendU32(b, i == 0 ? 300 : 0);
        AppendU32(b, 0);
    }
    AppendU32(b, 1000);
    // 1000 words, only the first set.
    for (int i = 0; i < 1000; ++i) AppendU32(b, i == 0 ? 1 : 0);
    AppendU32(b, 256);
    // 256 common variables, of which only the last is set; the read test expects it back as
    // CommonVars[255].
    for (int i = 0; i < 256; ++i) AppendU32(b, i == 255 ? 77 : 0);
    return b;
}

StageFixture ReplayStage(uint32_t nVersion = 751)
{
    StageFixture stage;
    stage.nVersion = nVersion;
    stage.vScalars[0].dValue = 20;   // width in blocks
    stage.vScalars[3].dValue = 15;   // height
    // The values derived from speed level 10 and gravity 0.4, as a loaded stage holds them.
    const double derived[] = {10, 10.0, 100.0, 60.0, 0.4 / 100.0, 6.0, 80};
    // Scalars 86 to 92 take the derived values in order.
    for (size_t i = 0; i < 7; ++i) stage.vScalars[86 + i].dValue = derived[i];
    // A single hero placement; DamagedFilesAreRefusedBeforeAnythingIsChanged shows a stage without
    // one is refused.
    stage.vChara = {HeroFixture()};
    // Blocks without a graphic, as a saved stage holds them (not solid).
    stage.vPaletteBlock = {BlockBody(SavedDefaultBlock()), BlockBody(SavedDefaultBlock())};
    stage.vBlock = {BlockBody(SavedDefaultBlock(3))};
    return stage;
}

Bytes ReplayFileBytes(const Bytes& stage, const Bytes& replay, const Bytes& snapshot, uint32_t nVersion = 751)
{
    Bytes b;
    // The version leads, then the stage, replay and snapshot parts follow with nothing between
    // them; a version 172 file is built with the snapshot left out.
    AppendU32(b, nVersion);
    b.insert(b.end(), stage.begin(), stage.end());
    b.insert(b.end(), replay.begin(), replay.end());
    b.insert(b.end(), snapshot.begin(), snapshot.end());
    return b;
}

Bytes StandardReplayPart()
{
    // The streams of the first stream test, {0,0}, {0,0}, {1,0}, under seed 4242.
    return ReplayPart(4242, {0, 1}, {0}, {2, 1}, {3});
}

class ReplayFileTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        // The headless host records message boxes rather than showing them, so tests can count and
        // read them.
        HostSelect(HostKind::Headless);
        HostClearRecordedMessageBoxes();
        std::filesystem::create_directories("user_data/rpl4");
        // Errors are reported into this log during the tests.
        ASSERT_TRUE(CreateReportLog("Report_Game.txt"));
        // The globals this fixture changes are kept here and put back in TearDown.
        m_savedSystem = g_System;
        m_savedMap = g_WorldMap;
        g_System.m_nChallengeStages = 2;
        g_WorldMap.m_nWidth = 10;
        g_WorldMap.m_nHeight = 10;
        // The live records as a play left them: what a refused file must not change.
        m_stage = cEdStage();
        m_stage.m_nWidth = 77;
        m_stage.m_vChara.resize(2);
        m_stage.m_strFilePath = "user_data\\rpl4\\old.rpl4_751";
        m_second = cEdStage();
        m_second.m_nWidth = 66;
        m_save.Reset();
        m_save.nScore = 55;
        m_save.CommonVars[255] = 9;
        m_replay.nSeed = 9;
        m_replay.RecordReplayFrame(5, 6);
    }
    void TearDown() override
    {
        g_System = m_savedSystem;
        g_WorldMap = m_savedMap;
        ScratchFolderTest::TearDown();
    }
    // Checks each value SetUp gave the live records, which a refused read must leave as they were.
    void ExpectLiveRecordsUntouched()
    {
        EXPECT_EQ(m_stage.m_nWidth, 77);
        EXPECT_EQ(m_stage.m_vChara.size(), 2u);
        EXPECT_EQ(m_second.m_nWidth, 66);
        EXPECT_EQ(m_save.nScore, 55);
        EXPECT_EQ(m_save.CommonVars[255], 9);
        EXPECT_EQ(m_replay.nSeed, 9);
        EXPECT_EQ(m_replay.vWord0, (std::vector<int16_t>{5}));
    }

    cEdSystem m_savedSystem;
    cEdWorldMap m_savedMap;
    cEdStage m_stage;
    cEdStage m_second;
    cSaveData m_save;
    cReplay m_replay;
};

TEST_F(ReplayFileTest, Version751FileIsReadWholeAndWrittenBackByteForByte)
{
    const Bytes file = ReplayFileBytes(StageBody(ReplayStage()), StandardReplayPart(), SnapshotPart());
    WriteWholeFile("user_data/rpl4/a.rpl4_751", file);
    // The read fills the replay, both stage copies and the progress, and returns 1.
    ASSERT_EQ(m_replay.ReadReplayFile("user_data\\rpl4\\a.rpl4_751", m_stage, m_second, m_save), 1);

    EXPECT_EQ(m_replay.nSeed, 4242);
    EXPECT_EQ(m_replay.vWord0, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(m_replay.vRun0, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(m_replay.vWord1, (std::vector<int16_t>{0}));
    EXPECT_EQ(m_replay.vRun1, (std::vector<int32_t>{3}));
    // The read leaves playback at the first frame.
    EXPECT_EQ(m_replay.nPlayIndex0, 0);
    // The stage with its placements; the second copy without them; the stage keeps its path.
    ASSERT_EQ(m_stage.m_vChara.size(), 1u);
    EXPECT_EQ(m_stage.m_vChara[0].m_strName, "hero");
    EXPECT_EQ(m_stage.m_vBlock.size(), 1u);
    EXPECT_EQ(m_stage.m_strFilePath, "user_data\\rpl4\\old.rpl4_751");
    EXPECT_EQ(m_second.m_nWidth, m_stage.m_nWidth);
    EXPECT_TRUE(m_second.m_vChara.empty() && m_second.m_vBlock.empty() && m_second.m_vPaletteChara.empty());
    // The second copy keeps one background while its placements are dropped.
    EXPECT_EQ(m_second.m_vBackground.size(), 1u);
    // The snapshot replaces the live progress.
    EXPECT_EQ(m_save.nScore, 1200);
    EXPECT_EQ(m_save.nLives, 4);
    EXPECT_EQ(m_save.CommonVars[255], 77);
    EXPECT_EQ(m_save.strPlayerName, "abc");

    // Writing back what was read must give the same bytes; FirstDifference returning the file's
    // size means no byte differs.
    ASSERT_EQ(m_replay.WriteReplayFile("user_data\\rpl4\\b.rpl4_751", m_stage, m_second, m_save), 1);
    const Bytes written = ReadWholeFile("user_data/rpl4/b.rpl4_751");
    EXPECT_EQ(written.size(), file.size());
    EXPECT_EQ(FirstDifference(written, file), file.size());
    // Both replays sit in the folder and nothing else.
    EXPECT_EQ(FolderNames("user_data/rpl4"), (std::vector<std::string>{"a.rpl4_751", "b.rpl4_751"}));
}

TEST_F(ReplayFileTest, Version172FileHasNoSnapshotAndLeavesTheLiveProgressAlone)
{
    // A version 172 stage with the replay streams and no snapshot part.
    const Bytes file = ReplayFileBytes(StageBody(ReplayStage(172)), StandardReplayPart(), {}, 172);
    WriteWholeFile("user_data/rpl4/old.rpl4_172", file);
    ASSERT_EQ(m_replay.ReadReplayFile("user_data\\rpl4\\old.rpl4_172", m_stage, m_second, m_save), 1);
    EXPECT_EQ(m_replay.nSeed, 4242);
    EXPECT_EQ(m_stage.m_vChara.size(), 1u);
    // With no snapshot in the file, the live score and common variable keep their values.
    EXPECT_EQ(m_save.nScore, 55);
    EXPECT_EQ(m_save.CommonVars[255], 9);
}

TEST_F(ReplayFileTest, DamagedFilesAreRefusedBeforeAnythingIsChanged)
{
    const Bytes stage = StageBody(ReplayStage());
    const Bytes snapshot = SnapshotPart();
    Bytes wrongTrailer = stage;
    // Flipping one bit of the stage part's last byte spoils its trailer.
    wrongTrailer[wrongTrailer.size() - 1] ^= 0x40;
    StageFixture noHero = ReplayStage();
    noHero.vChara.clear();
    Bytes shortSnapshot = snapshot;
    // The last 100 bytes of the snapshot are cut off.
    shortSnapshot.resize(snapshot.size() - 100);
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"stage part cut short", ReplayFileBytes(Bytes(stage.begin(), stage.begin() + 200), {}, {})},
        {"stage part without its trailer", ReplayFileBytes(wrongTrailer, StandardReplayPart(), snapshot)},
        {"stage without a hero", ReplayFileBytes(StageBody(noHero), StandardReplayPart(), snapshot)},
        {"value count beyond the file", ReplayFileBytes(stage, ReplayPart(1, {0, 1}, {0}, {2, 1}, {3}, 0x7FFFFFFF), snapshot)},
        {"fewer runs than values", ReplayFileBytes(stage, ReplayPart(1, {0, 1}, {0}, {3}, {3}), snapshot)},
        {"a run of no frames", ReplayFileBytes(stage, ReplayPart(1, {0, 1}, {0}, {2, 0}, {2}), snapshot)},
        {"a negative run", ReplayFileBytes(stage, ReplayPart(1, {0}, {0}, {-5}, {1}), snapshot)},
        {"snapshot cut short", ReplayFileBytes(stage, StandardReplayPart(), shortSnapshot)},
        {"replay part missing", ReplayFileBytes(stage, {}, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, and the records are checked after each refusal.
        WriteWholeFile("user_data/rpl4/bad.rpl4_751", c.file);
        EXPECT_EQ(m_replay.ReadReplayFile("user_data\\rpl4\\bad.rpl4_751", m_stage, m_second, m_save), 0);
        ExpectLiveRecordsUntouched();
    }
    // A file that does not exist is refused the same way.
    EXPECT_EQ(m_replay.ReadReplayFile("user_data\\rpl4\\missing.rpl4_751", m_stage, m_second, m_save), 0);
    ExpectLiveRecordsUntouched();
}

TEST_F(ReplayFileTest, OpeningAReplayFillsThePlayRecordsOnlyWhenTheFileIsWhole)
{
    // OpenReplayFile works on the globals g_Stage, g_StageStart, g_SaveData and ReplayCurrent, so
    // they are set up as a play would leave them.
    g_Stage = cEdStage();
    g_Stage.m_nWidth = 77;
    g_Stage.m_strFilePath = "data\\stg4\\Last.stg4_000";
    g_StageStart = g_Stage;
    g_SaveData.Reset();
    g_SaveData.nScore = 55;
    ReplayCurrent.Clear();
    Bytes damaged = ReplayFileBytes(StageBody(ReplayStage()), StandardReplayPart(), SnapshotPart());
    // Cutting the last 10 bytes spoils the snapshot part.
    damaged.resize(damaged.size() - 10);
    WriteWholeFile("user_data/rpl4/bad.rpl4_751", damaged);
    EXPECT_EQ(OpenReplayFile("user_data\\rpl4\\bad.rpl4_751"), 0);
    // The failure is told in one message box and no global is changed.
    EXPECT_EQ(HostRecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(g_Stage.m_nWidth, 77);
    EXPECT_EQ(g_Stage.m_strFilePath, "data\\stg4\\Last.stg4_000");
    EXPECT_EQ(g_StageStart.m_nWidth, 77);
    EXPECT_EQ(g_SaveData.nScore, 55);
    EXPECT_TRUE(ReplayCurrent.vWord0.empty());

    WriteWholeFile("user_data/rpl4/good.rpl4_751",
                   ReplayFileBytes(StageBody(ReplayStage()), StandardReplayPart(), SnapshotPart()));
    EXPECT_EQ(OpenReplayFile("user_data\\rpl4\\good.rpl4_751"), 1);
    // A restart of the playback reads the file again from the stage's path.
    EXPECT_EQ(g_Stage.m_strFilePath, "user_data\\rpl4\\good.rpl4_751");
    // The width of 20 comes from ReplayStage.
    EXPECT_EQ(g_Stage.m_nWidth, 20);
    EXPECT_EQ(g_StageStart.m_nWidth, 20);
    EXPECT_TRUE(g_StageStart.m_vChara.empty());
    EXPECT_EQ(g_SaveData.nScore, 1200);
    EXPECT_EQ(ReplayCurrent.nSeed, 4242);
    // The globals are reset so later tests start from defaults.
    g_Stage = cEdStage();
    g_StageStart = cEdStage();
    g_SaveData.Reset();
    ReplayCurrent.Clear();
}

TEST_F(ReplayFileTest, WriteThatCannotCompleteLeavesNoFileBehind)
{
    // The temporary file cannot be made.
    HostArmFault(HostFault::FileOpen);
    EXPECT_EQ(m_replay.WriteReplayFile("user_data\\rpl4\\c.rpl4_751", m_stage, m_second, m_save), 0);
    HostDisarmAllFaults();
    EXPECT_TRUE(std::filesystem::is_empty("user_data/rpl4"));
    // Nor can it be renamed over a folder.
    std::filesystem::create_directories("user_data/rpl4/d.rpl4_751/x");
    EXPECT_EQ(m_replay.WriteReplayFile("user_data\\rpl4\\d.rpl4_751", m_stage, m_second, m_save), 0);
    // Only that folder remains; no partly written file is left behind.
    EXPECT_EQ(FolderNames("user_data/rpl4"), std::vector<std::string>{"d.rpl4_751"});
}

// ---- the default name ----

TEST_F(ReplayFileTest, DefaultNameTakesTheFirstFreeSuffix)
{
    EXPECT_EQ(ReplayFileExtension(), "rpl4_751");
    EXPECT_EQ(DefaultReplayFileName("data\\stg4\\Forest."), "Forest_00.rpl4_751");
    // Once Forest_00 exists, the next free suffix is 01.
    WriteWholeFile("user_data/rpl4/Forest_00.rpl4_751", {1});
    EXPECT_EQ(DefaultReplayFileName("data\\stg4\\Forest."), "Forest_01.rpl4_751");
    WriteWholeFile("user_data/rpl4/Forest_01.rpl4_751", {1});
    for (int i = 2; i <= 8; ++i) WriteWholeFile("user_data/rpl4/Forest_0" + std::to_string(i) + ".rpl4_751", {1});
    EXPECT_EQ(DefaultReplayFileName("data\\stg4\\Forest."), "Forest_10.rpl4_751");   // no digit 9
    // An empty stage key gives an empty name.
    EXPECT_EQ(DefaultReplayFileName(""), "");
}

TEST_F(ReplayFileTest, LongStageNameNeverOverflowsTheNameOffered)
{
    const std::string strFits = "data\\stg4\\" + std::string(200, 'a') + ".";
    // A 200-character stage name still fits in the name offered.
    EXPECT_EQ(DefaultReplayFileName(strFits), std::string(200, 'a') + "_00.rpl4_751");
    const std::string strLong = "data\\stg4\\" + std::string(400, 'b') + ".";
    // A 400-character one does not, so no name is offered at all.
    EXPECT_EQ(DefaultReplayFileName(strLong), "");
    // The chooser opens on an empty name and, with nothing chosen, reports a cancel.
    std::string strOut;
    EXPECT_EQ(ChooseReplaySaveFile(strOut, strLong), 0);
}

// ---- the save keys ----

struct SentMessage {
    UINT message;
    WPARAM wParam;
};
// Every UM_PLAYSE and UM_SAVEREPLAY the test window receives, with its wParam, in order of
// arrival.
std::vector<SentMessage> g_vSent;
// Chooses whether a save request runs the real save through the dialog or just reports success.
bool g_bSaveThroughDialog = false;

LRESULT RecordingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_PLAYSE || message == UM_SAVEREPLAY) g_vSent.push_back({message, wParam});
    if (message == UM_SAVEREPLAY) {
        // wParam names which replay to save, 0 for F1 and 1 for F2 as the tests send them;
        // FileDialogResult becomes 1 only when the save succeeds.
        FileDialogResult = g_bSaveThroughDialog ? (SaveReplayViaDialog(static_cast<int32_t>(wParam)) != 0) : 1;
        // Marks the request handled so the poll that sent it can read FileDialogResult.
        FileDialogDone = 1;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class ReplayHotkeyTest : public ReplayFileTest {
protected:
    void SetUp() override
    {
        ReplayFileTest::SetUp();
        m_hWindow = CreateTestWindow("ReplayHotkeyTestWindow", RecordingWindowProc);
        // The hotkey code sends its messages to hMainWnd, so it is pointed at the recording
        // window.
        hMainWnd = m_hWindow;
        g_vSent.clear();
        g_bSaveThroughDialog = false;
        HostReleaseAllKeys();
        HostClearDialogActions();
        ResetReplayHotkeys();
        // Recording on and TitleChoice 3 are the state in which the keys act;
        // KeysDoNothingDuringPlaybackOrWithoutRecording changes each in turn.
        g_System.m_bReplay = 1;
        SceneManager.TitleChoice = 3;
        ReplayCurrent.Clear();
        ReplayPrevious.Clear();
    }
    void TearDown() override
    {
        HostReleaseAllKeys();
        HostClearDialogActions();
        hMainWnd = nullptr;
        DestroyWindow(m_hWindow);
        MSG msg;
        // Messages left for the destroyed window are drained so none reach the next test.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        SceneManager.TitleChoice = 0;
        ReplayCurrent.Clear();
        ReplayPrevious.Clear();
        ReplayFileTest::TearDown();
    }
    // The wParams sent with one message, in the order sent.
    std::vector<WPARAM> Sent(UINT message) const
    {
        std::vector<WPARAM> v;
        for (const SentMessage& m : g_vSent)
            if (m.message == message) v.push_back(m.wParam);
        return v;
    }
    HWND m_hWindow = nullptr;
};

TEST_F(ReplayHotkeyTest, EmptyReplayIsRefusedWithASoundAtMostOnceInSixtyPolls)
{
    HostSetKeyDown(VK_F1, true);
    EXPECT_EQ(PollReplayHotkeys(), 0);
    // A press with nothing recorded sends only sound 3 and starts a cooldown of 60.
    EXPECT_EQ(Sent(UM_PLAYSE), (std::vector<WPARAM>{3}));
    EXPECT_EQ(ReplayHotkeyCooldown(), 60);
    // The key stays held, yet the next 59 polls make no sound.
    for (int i = 0; i < 59; ++i) EXPECT_EQ(PollReplayHotkeys(), 0);
    EXPECT_EQ(Sent(UM_PLAYSE).size(), 1u);
    EXPECT_EQ(PollReplayHotkeys(), 0);   // the sixtieth poll after the refusal
    EXPECT_EQ(Sent(UM_PLAYSE), (std::vector<WPARAM>{3, 3}));
    // The refusals never asked for a save.
    EXPECT_TRUE(Sent(UM_SAVEREPLAY).empty());
}

TEST_F(ReplayHotkeyTest, KeysSaveTheirReplayOncePerPress)
{
    ReplayCurrent.RecordReplayFrame(1, 0);
    ReplayPrevious.RecordReplayFrame(2, 0);
    HostSetKeyDown(VK_F1, true);
    EXPECT_EQ(PollReplayHotkeys(), 1);
    // F1 asks to save with wParam 0 and plays sound 1.
    EXPECT_EQ(Sent(UM_SAVEREPLAY), (std::vector<WPARAM>{0}));
    EXPECT_EQ(Sent(UM_PLAYSE), (std::vector<WPARAM>{1}));
    // Held through the dialog: no second dialog until the key is let go.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PollReplayHotkeys(), 0);
    HostSetKeyDown(VK_F1 + 1, true);   // F2 joining while F1 is still held opens nothing either
    EXPECT_EQ(PollReplayHotkeys(), 0);
    EXPECT_EQ(Sent(UM_SAVEREPLAY).size(), 1u);
    // Releasing the keys and polling once lets the next press count as new.
    HostReleaseAllKeys();
    EXPECT_EQ(PollReplayHotkeys(), 0);
    HostSetKeyDown(VK_F1 + 1, true);
    EXPECT_EQ(PollReplayHotkeys(), 1);
    // F2 asks to save with wParam 1.
    EXPECT_EQ(Sent(UM_SAVEREPLAY), (std::vector<WPARAM>{0, 1}));
}

TEST_F(ReplayHotkeyTest, KeysDoNothingDuringPlaybackOrWithoutRecording)
{
    ReplayCurrent.RecordReplayFrame(1, 0);
    HostSetKeyDown(VK_F1, true);
    // TitleChoice 4 keeps the keys quiet even with a frame recorded.
    SceneManager.TitleChoice = 4;
    EXPECT_EQ(PollReplayHotkeys(), 0);
    SceneManager.TitleChoice = 3;
    g_System.m_bReplay = 0;
    EXPECT_EQ(PollReplayHotkeys(), 0);
    // Neither state sends a sound or a save request.
    EXPECT_TRUE(g_vSent.empty());
}

TEST_F(ReplayHotkeyTest, SaveDialogWritesTheChosenReplayWithItsSnapshot)
{
    g_bSaveThroughDialog = true;
    g_SaveData.CurrentStageName = "data\\stg4\\Forest.";
    g_Stage = cEdStage();
    g_Stage.m_vChara.resize(1);
    g_Stage.m_vChara[0].m_nController = 0;
    g_Stage.m_vChara[0].m_nGraphicIndex = 1;
    g_StageStart = g_Stage;
    ReplayPrevious.nSeed = 77;
    ReplayPrevious.RecordReplayFrame(4, 1);
    // F2 saves ReplayPrevious together with SaveSnapshotPrevious.
    SaveSnapshotPrevious.Reset();
    SaveSnapshotPrevious.nScore = 321;
    // The queued action answers the file dialog with this path.
    HostQueueDialogAction({DialogActionKind::ChooseFile, 0, "user_data\\rpl4\\saved.rpl4_751"});
    HostSetKeyDown(VK_F1 + 1, true);
    EXPECT_EQ(PollReplayHotkeys(), 1);
    EXPECT_EQ(FileDialogResult.load(), 1);

    cReplay read;
    cEdStage stage, second;
    cSaveData save;
    // Reading the saved file back shows which replay and snapshot went into it: seed 77, value 4
    // and score 321.
    ASSERT_EQ(read.ReadReplayFile("user_data\\rpl4\\saved.rpl4_751", stage, second, save), 1);
    EXPECT_EQ(read.nSeed, 77);
    EXPECT_EQ(read.vWord0, (std::vector<int16_t>{4}));
    EXPECT_EQ(save.nScore, 321);
    g_Stage = cEdStage();
    g_StageStart = cEdStage();
}

TEST_F(ReplayHotkeyTest, APathTooLongToBeAReplaysIsToldAndNothingIsWritten)
{
    g_bSaveThroughDialog = true;
    g_SaveData.CurrentStageName = "data\\stg4\\Forest.";
    ReplayCurrent.RecordReplayFrame(4, 1);
    // 15 + 250 + 9 characters: more than a path may hold.
    const std::string strPath = "user_data\\rpl4\\" + std::string(250, 'a') + ".rpl4_751";
    // The language setting is changed per round and put back after the loop.
    const int32_t savedEnglish = SystemIni.English;
    for (int32_t bEnglish = 0; bEnglish < 2; ++bEnglish) {
        SCOPED_TRACE(bEnglish ? "English" : "Japanese");
        SystemIni.English = bEnglish;
        HostClearRecordedMessageBoxes();
        HostReleaseAllKeys();
        // A poll with all keys up lets the F1 below count as a new press.
        PollReplayHotkeys();   // the key of the last round let go
        HostQueueDialogAction({DialogActionKind::ChooseFile, 0, strPath});
        HostSetKeyDown(VK_F1, true);
        EXPECT_EQ(PollReplayHotkeys(), 1);
        // The poll still reports the key as handled while the save result is 0.
        EXPECT_EQ(FileDialogResult.load(), 0);
        const std::vector<RecordedMessageBox> boxes = HostRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, bEnglish ? "Could not save the replay: the path of its file is too long."
                                          : "リプレイファイルのパスが長すぎるため保存できませんでした！");
        // Nothing is written for the refused path.
        EXPECT_TRUE(std::filesystem::is_empty("user_data/rpl4"));
    }
    SystemIni.English = savedEnglish;
}

TEST_F(ReplayHotkeyTest, FailedSaveIsReportedAndThePlayGoesOn)
{
    g_bSaveThroughDialog = true;
    g_SaveData.CurrentStageName = "data\\stg4\\Forest.";
    ReplayCurrent.RecordReplayFrame(4, 1);
    HostQueueDialogAction({DialogActionKind::ChooseFile, 0, "user_data\\rpl4\\locked.rpl4_751"});
    HostSetKeyDown(VK_F1, true);
    {
        // The disk fills as the replay is written.
        const cFullDisk full(16);
        EXPECT_EQ(PollReplayHotkeys(), 1);
    }
    ASSERT_EQ(HostRecordedMessageBoxes().size(), 1u);
    // The box gives the path chosen and the reason the write failed.
    EXPECT_EQ(HostRecordedMessageBoxes()[0].text,
              "リプレイファイル user_data\\rpl4\\locked.rpl4_751 を保存できませんでした！\nFile too large");
    // No close request is waiting for the main window.
    MSG msg;
    bool bClose = false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) bClose = bClose || msg.message == WM_CLOSE;
    EXPECT_FALSE(bClose);
    // The failed write leaves no file in the folder.
    EXPECT_TRUE(std::filesystem::is_empty("user_data/rpl4"));
}

// The box names the file the player chose as the host names it, characters that code page 932
// has not included.
TEST_F(ReplayFileTest, AFailedSaveNamesItsFileAsTheHostDoes)
{
    const int32_t savedEnglish = SystemIni.English;
    SystemIni.English = 1;
    {
        const cFullDisk full(16);
        // SaveReplayFile is called directly with replay 0 and returns 0 when the write fails.
        EXPECT_EQ(SaveReplayFile("user_data\\rpl4\\Caf?C3?A9.rpl4_751", 0), 0);
    }
    SystemIni.English = savedEnglish;
    const std::vector<RecordedMessageBox> boxes = HostRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].textUtf8, "Could not save the replay file user_data\\rpl4\\Caf\xC3\xA9.rpl4_751.\nFile too large");
    // The English box takes the caption Save.
    EXPECT_EQ(boxes[0].captionUtf8, "Save");
    EXPECT_TRUE(std::filesystem::is_empty("user_data/rpl4"));
}

}  // namespace
