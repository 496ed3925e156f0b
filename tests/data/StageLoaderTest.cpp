#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <limits>

#include "RecordTestUtil.h"
#include "StageFixtures.h"
#include "core/Log.h"
#include "core/MainWindow.h"
#include "core/Thread.h"
#include "data/EdDatabase.h"
#include "data/EdPalette.h"
#include "data/EdStage.h"
#include "data/RecordStream.h"
#include "data/StageLoader.h"
#include "platform/host/Host.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinMessage.h"
#include "tests/CaseGuard.h"
#include "tests/platform/TestWindow.h"

namespace {

// The window procedure of the test's main window answers a close request the way the program
// does while a stage loads: it stops the loader thread.
LRESULT LoaderTestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        thLoad.Exit();
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class StageLoaderTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        HostSelect(HostKind::Headless);
        HostClearRecordedMessageBoxes();
        g_Database.SetDefaults();
        g_CommonPalette = cEdPalette();
        g_Stage = cEdStage();
        g_StageStart = cEdStage();
        m_hWindow = CreateTestWindow("StageLoaderTestWindow", LoaderTestWindowProc);
        hMainWnd = m_hWindow;
        std::filesystem::create_directories("data/stg4");
        ASSERT_TRUE(CreateReportLog("Report_Game.txt"));
    }
    void TearDown() override
    {
        // A loader stopped while the machine is busy may still be on its way out of its last read.
        WaitUntilOrGuard([] { return StageLoadersRunning() == 0; });
        EXPECT_EQ(StageLoadersRunning(), 0);
        hMainWnd = nullptr;
        if (m_hWindow != nullptr) DestroyWindow(m_hWindow);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        ScratchFolderTest::TearDown();
    }

    // Takes the calling thread's messages: close requests to the main window and quit messages.
    void TakeMessages(int& nCloses, int& nQuits)
    {
        nCloses = nQuits = 0;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_CLOSE) ++nCloses;
            if (msg.message == WM_QUIT) ++nQuits;
        }
    }

    static std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> texts;
        for (const RecordedMessageBox& box : HostRecordedMessageBoxes()) texts.push_back(box.text);
        return texts;
    }

    // The working stage as a test leaves it before a load.
    static void MarkWorkingStage()
    {
        g_Stage.m_nWidth = 4321;
        g_Stage.m_vBlock.resize(2);
        g_Stage.m_vPaletteItem.resize(6);
    }
    static void ExpectWorkingStageUntouched()
    {
        EXPECT_EQ(g_Stage.m_nWidth, 4321);
        EXPECT_EQ(g_Stage.m_vBlock.size(), 2u);
        EXPECT_EQ(g_Stage.m_vPaletteItem.size(), 6u);
        EXPECT_EQ(g_Stage.m_bLoaded.load(), 0);
    }

    HWND m_hWindow = nullptr;
};

StageFixture PlayableStage(int32_t nWidth)
{
    StageFixture fixture;
    fixture.vScalars[0].dValue = nWidth;
    fixture.vChara = {HeroFixture()};
    BlockFixture block;
    block.nGraphicIndex = 3;
    block.nX = 2;
    fixture.vBlock = {BlockBody(block)};
    fixture.vPaletteItem.push_back(ItemBody({}));
    fixture.vText = {"opening"};
    return fixture;
}

// A stage with so many placed blocks that reading it takes a long while.
constexpr size_t kLongStageBlocks = 60000;
Bytes LongStageFile()
{
    StageFixture fixture = PlayableStage(50);
    BlockFixture block;
    block.nGraphicIndex = 1;
    fixture.vBlock.assign(kLongStageBlocks, BlockBody(block));
    return StageFile(fixture);
}

}  // namespace

TEST_F(StageLoaderTest, LoadsTheLatestNumberedFileAndFillsTheStartStage)
{
    WriteWholeFile("data/stg4/a.stg4_003", StageFile(PlayableStage(30)));
    WriteWholeFile("data/stg4/a.stg4_010", StageFile(PlayableStage(40)));
    for (const char* name : {"data\\stg4\\a.stg4", "data\\stg4\\a.dat"}) {
        g_Stage = cEdStage();
        g_StageStart.m_vBlock.resize(3);
        ASSERT_EQ(LoadStageFile(name, 1, &g_StageStart), 1) << name;
        EXPECT_EQ(g_Stage.m_strFilePath, "data\\stg4\\a.stg4_010");
        EXPECT_EQ(g_Stage.m_bUseLatest, 1);
        EXPECT_EQ(g_Stage.m_bLoaded.load(), 1);
        EXPECT_EQ(g_Stage.m_nWidth, 40);
        EXPECT_EQ(g_Stage.m_vChara.size(), 1u);
        EXPECT_EQ(g_Stage.m_vBlock.size(), 1u);
        EXPECT_EQ(g_Stage.m_vPaletteItem.size(), 3u);
        // The start-of-stage stage: scalars, backgrounds, texts, ranges, result kinds only.
        EXPECT_EQ(g_StageStart.m_nWidth, 40);
        EXPECT_EQ(g_StageStart.m_vText.size(), 1u);
        EXPECT_EQ(g_StageStart.m_vText[0].m_strText, "opening");
        EXPECT_EQ(g_StageStart.m_vResultKind, g_Stage.m_vResultKind);
        EXPECT_EQ(g_StageStart.m_Setting[4].m_nMarginLeft, 10);
        EXPECT_TRUE(g_StageStart.m_vBlock.empty());
        EXPECT_TRUE(g_StageStart.m_vChara.empty());
        EXPECT_TRUE(g_StageStart.m_vItem.empty());
        EXPECT_TRUE(g_StageStart.m_vPaletteBlock.empty());
        EXPECT_TRUE(g_StageStart.m_vPaletteChara.empty());
        EXPECT_TRUE(g_StageStart.m_vPaletteItem.empty());
    }
    EXPECT_TRUE(HostRecordedMessageBoxes().empty());
    EXPECT_EQ(thLoad.m_hThread.load(), nullptr);
}

TEST_F(StageLoaderTest, LoadsANamedFileWithoutAStartStage)
{
    WriteWholeFile("data/stg4/b.stg4_000", StageFile(PlayableStage(22)));
    g_StageStart.m_nWidth = 5;
    ASSERT_EQ(LoadStageFile("data\\stg4\\b.stg4_000", 0, nullptr), 1);
    EXPECT_EQ(g_Stage.m_nWidth, 22);
    EXPECT_EQ(g_Stage.m_bUseLatest, 0);
    EXPECT_EQ(g_StageStart.m_nWidth, 5);
}

TEST_F(StageLoaderTest, NoNumberedFileFailsWithoutAMessage)
{
    MarkWorkingStage();
    EXPECT_EQ(LoadStageFile("data\\stg4\\none.stg4", 1, &g_StageStart), 0);
    EXPECT_TRUE(HostRecordedMessageBoxes().empty());
    ExpectWorkingStageUntouched();
}

TEST_F(StageLoaderTest, NameWithoutNumberedFilesThatIsNotAStageFailsAsADamagedFile)
{
    // The name is there, but no numbered stage file of it: it is read as named and its failure
    // is reported like a damaged stage file's.
    std::filesystem::create_directories("data/stg4/sub.stg4");
    const std::string text = "a text file, not a stage\r\n";
    WriteWholeFile("data/stg4/notes.txt", Bytes(text.begin(), text.end()));
    struct Case {
        const char* lpName;
        const char* lpBox;
        const char* lpReport;
        int nCloses;
    };
    const Case cases[] = {
        {"data\\stg4\\sub.stg4", "ステージファイル data\\stg4\\sub.stg4 の読み込みに失敗しました！",
         "data\\stg4\\sub.stg4 : not loaded, the file cannot be opened", 0},
        {"data\\stg4\\notes.txt", "ステージファイル data\\stg4\\notes.txt が破損しています！",
         "data\\stg4\\notes.txt : not loaded, the file is damaged", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        HostClearRecordedMessageBoxes();
        MarkWorkingStage();
        EXPECT_EQ(LoadStageFile(c.lpName, 1, &g_StageStart), 0);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.lpBox});
        const Bytes log = ReadWholeFile("Report_Game.txt");
        EXPECT_NE(std::string(log.begin(), log.end()).find(c.lpReport), std::string::npos);
        int nCloses = 0, nQuits = 0;
        TakeMessages(nCloses, nQuits);
        EXPECT_EQ(nCloses, c.nCloses);
        ExpectWorkingStageUntouched();
    }
}

TEST_F(StageLoaderTest, StageWithoutAHeroIsRefusedAndTheProgramAskedToClose)
{
    StageFixture fixture = PlayableStage(30);
    CharaFixture computer;
    computer.nGraphicIndex = 9;   // a computer character with a graphic is no hero
    fixture.vChara = {computer};
    WriteWholeFile("data/stg4/c.stg4_000", StageFile(fixture));
    MarkWorkingStage();
    EXPECT_EQ(LoadStageFile("data\\stg4\\c.stg4_000", 0, &g_StageStart), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"主人公が配置されていないのでプレイできません！"});
    int nCloses = 0, nQuits = 0;
    TakeMessages(nCloses, nQuits);
    EXPECT_EQ(nCloses, 1);
    ExpectWorkingStageUntouched();
}

TEST_F(StageLoaderTest, TruncatedFilesFailAndLeaveTheWorkingStage)
{
    // From version 174 the missing trailer is found before loading; earlier files fail to read.
    struct Case {
        uint32_t nVersion;
        const char* lpBox;
        int nCloses;
    };
    const Case cases[] = {
        {751, "ステージファイル data\\stg4\\d.stg4_000 が破損しています！", 1},
        {172, "ステージファイル data\\stg4\\d.stg4_000 の読み込みに失敗しました！", 0},
    };
    for (const Case& c : cases) {
        HostClearRecordedMessageBoxes();
        StageFixture fixture = PlayableStage(30);
        fixture.nVersion = c.nVersion;
        const Bytes full = StageFile(fixture);
        WriteWholeFile("data/stg4/d.stg4_000", Bytes(full.begin(), full.end() - 40));
        MarkWorkingStage();
        g_StageStart.m_nWidth = 8;
        EXPECT_EQ(LoadStageFile("data\\stg4\\d.stg4_000", 0, &g_StageStart), 0) << c.nVersion;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.lpBox}) << c.nVersion;
        int nCloses = 0, nQuits = 0;
        TakeMessages(nCloses, nQuits);
        EXPECT_EQ(nCloses, c.nCloses);
        ExpectWorkingStageUntouched();
        EXPECT_EQ(g_StageStart.m_nWidth, 8);
        EXPECT_EQ(g_Stage.m_strFilePath, "data\\stg4\\d.stg4_000");
    }
}

TEST_F(StageLoaderTest, MissingFilePassesTheCheckAndFailsToLoad)
{
    MarkWorkingStage();
    EXPECT_EQ(CheckStageFile("data\\stg4\\missing.stg4_000"), 1);
    EXPECT_EQ(LoadStageFile("data\\stg4\\missing.stg4_000", 0, nullptr), 0);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"ステージファイル data\\stg4\\missing.stg4_000 の読み込みに失敗しました！"});
    ExpectWorkingStageUntouched();
}

TEST_F(StageLoaderTest, NumbersThatAreNotFiniteAreReportedAndTakeTheValuesOfANewStage)
{
    // Each number that is not finite gets one report line and the value a new stage (or a new
    // background) has: never the value the working stage held before, so that a file plays the
    // same whatever was loaded ahead of it. Numbers that are merely large stay as stored.
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* lpName;
        double dGravity, dSpeedLimit;   // stage blocks 20 and 89
        double dFactorX, dOffsetY;      // of the one background
        double dWantGravity, dWantFactorX, dWantOffsetY;
        size_t nLines;
    };
    const Case cases[] = {
        {"gravity NaN", kNaN, 60.0, 0.5, 3.0, 0.4, 0.5, 3.0, 1},
        {"gravity +inf", kInf, 60.0, 0.5, 3.0, 0.4, 0.5, 3.0, 1},
        {"gravity -inf", -kInf, 60.0, 0.5, 3.0, 0.4, 0.5, 3.0, 1},
        {"a derived value, computed again anyway", 0.7, kNaN, 0.5, 3.0, 0.7, 0.5, 3.0, 1},
        {"background factor and offset", 0.7, 60.0, kInf, -kNaN, 0.7, 0.1, 0.0, 2},
        {"large but finite", 1e300, 60.0, -1e300, 1e12, 1e300, -1e300, 1e12, 0},
    };
    auto CountLines = [] {
        const Bytes log = ReadWholeFile("Report_Game.txt");
        const std::string text(log.begin(), log.end());
        size_t n = 0;
        for (size_t at = text.find("is not finite"); at != std::string::npos; at = text.find("is not finite", at + 1))
            ++n;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        StageFixture fixture = PlayableStage(30);
        fixture.vScalars[20].dValue = c.dGravity;
        fixture.vScalars[89].dValue = c.dSpeedLimit;
        BackgroundFixture background;
        background.dFactorX = c.dFactorX;
        background.dOffsetY = c.dOffsetY;
        fixture.vBackground = {BackgroundBody(background)};
        WriteWholeFile("data/stg4/n.stg4_000", StageFile(fixture));
        g_Stage.m_dGravity = 0.9;
        g_Stage.m_vBackground[0].m_dFactorX = 0.8;
        const size_t nBefore = CountLines();
        ASSERT_EQ(LoadStageFile("data\\stg4\\n.stg4_000", 0, &g_StageStart), 1);
        EXPECT_EQ(CountLines() - nBefore, c.nLines);
        for (const cEdStage* lpStage : {&g_Stage, &g_StageStart}) {
            EXPECT_EQ(lpStage->m_dGravity, c.dWantGravity);
            EXPECT_EQ(lpStage->m_dGravityStep, c.dWantGravity / 100.0);
            EXPECT_EQ(lpStage->m_dSpeedLimit, 60.0);
            ASSERT_EQ(lpStage->m_vBackground.size(), 1u);
            EXPECT_EQ(lpStage->m_vBackground[0].m_dFactorX, c.dWantFactorX);
            EXPECT_EQ(lpStage->m_vBackground[0].m_dOffsetY, c.dWantOffsetY);
        }
    }
    EXPECT_TRUE(HostRecordedMessageBoxes().empty());
    // The line names the file and where in it the number stands.
    const Bytes log = ReadWholeFile("Report_Game.txt");
    EXPECT_NE(std::string(log.begin(), log.end())
                  .find("data\\stg4\\n.stg4_000 : the number at byte 88 is not finite; 0.4 is used in its place"),
              std::string::npos);
}

TEST_F(StageLoaderTest, WhatCannotBeAStageFileIsRefusedUnread)
{
    // A link to an endless device is no file at all; a file larger than any record file is
    // refused by its size. Both fail as a file that cannot be read does, with one report line
    // each and the same box, and nothing of them is loaded.
    std::filesystem::create_symlink("/dev/zero", "data/stg4/zero.stg4_000");
    WriteWholeFile("data/stg4/huge.stg4_000", StageFile(PlayableStage(30)));
    std::filesystem::resize_file("data/stg4/huge.stg4_000", kMaxRecordFileBytes + 1);
    struct Case {
        const char* lpName;
        const char* lpReport;
    };
    const Case cases[] = {
        {"data\\stg4\\zero.stg4_000", "data\\stg4\\zero.stg4_000 : not loaded, the file cannot be opened"},
        {"data\\stg4\\huge.stg4_000", "data\\stg4\\huge.stg4_000 : not loaded, the file is larger than any record file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        HostClearRecordedMessageBoxes();
        MarkWorkingStage();
        EXPECT_EQ(LoadStageFile(c.lpName, 0, &g_StageStart), 0);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string("ステージファイル ") + c.lpName +
                                                       " の読み込みに失敗しました！"});
        const Bytes log = ReadWholeFile("Report_Game.txt");
        const std::string text(log.begin(), log.end());
        const size_t at = text.find(c.lpReport);
        EXPECT_NE(at, std::string::npos);
        EXPECT_EQ(text.find(c.lpName, at + 1), std::string::npos) << "a second line on the same file";
        int nCloses = 0, nQuits = 0;
        TakeMessages(nCloses, nQuits);
        EXPECT_EQ(nCloses, 0);
        ExpectWorkingStageUntouched();
    }
    // The record reader refuses the large file too, for any record.
    cEdStage stage;
    EXPECT_EQ(stage.LoadFromFile("data\\stg4\\huge.stg4_000"), 0);
}

TEST_F(StageLoaderTest, CheckStageFileTestsTheTrailerFromVersion174)
{
    struct Case {
        uint32_t nVersion;
        bool bTrailer;
        int nResult;
    };
    for (const Case& c : {Case{173, false, 1}, Case{174, true, 1}, Case{174, false, 0}, Case{751, false, 0}}) {
        HostClearRecordedMessageBoxes();
        Bytes file;
        AppendU32(file, c.nVersion);
        AppendU32(file, 0);
        AppendU32(file, c.bTrailer ? 123456789u : 123456788u);
        WriteWholeFile("data/stg4/e.stg4_000", file);
        EXPECT_EQ(CheckStageFile("data\\stg4\\e.stg4_000"), c.nResult) << c.nVersion;
        EXPECT_EQ(HostRecordedMessageBoxes().size(), c.nResult ? 0u : 1u);
        int nCloses = 0, nQuits = 0;
        TakeMessages(nCloses, nQuits);
        EXPECT_EQ(nCloses, c.nResult ? 0 : 1);
    }
    // A file holding nothing but its version has no trailer either.
    Bytes versionOnly;
    AppendU32(versionOnly, 751);
    WriteWholeFile("data/stg4/e.stg4_000", versionOnly);
    EXPECT_EQ(CheckStageFile("data\\stg4\\e.stg4_000"), 0);
}

TEST_F(StageLoaderTest, QuitWhileLoadingStopsTheLoaderAndIsPassedOn)
{
    WriteWholeFile("data/stg4/long.stg4_000", LongStageFile());
    MarkWorkingStage();
    // The calling thread's loop takes the quit while the loader is still reading.
    PostQuitMessage(3);
    EXPECT_EQ(LoadStageFile("data\\stg4\\long.stg4_000", 0, &g_StageStart), 0);
    EXPECT_EQ(thLoad.m_hThread.load(), nullptr);
    ExpectWorkingStageUntouched();
    EXPECT_TRUE(HostRecordedMessageBoxes().empty());
    // The quit is back in the calling thread's queue for its own loop.
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(StageLoaderTest, CloseWhileLoadingStopsTheLoaderWithoutAnErrorBox)
{
    WriteWholeFile("data/stg4/long.stg4_000", LongStageFile());
    MarkWorkingStage();
    // Dispatched by the waiting loop, the close request stops the loader thread.
    PostMessage(m_hWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(LoadStageFile("data\\stg4\\long.stg4_000", 0, &g_StageStart), 0);
    EXPECT_EQ(thLoad.m_hThread.load(), nullptr);
    EXPECT_TRUE(HostRecordedMessageBoxes().empty());
    ExpectWorkingStageUntouched();
    const Bytes log = ReadWholeFile("Report_Game.txt");
    EXPECT_NE(std::string(log.begin(), log.end()).find("stage loading stopped"), std::string::npos);

    // The loader thread object is free for the next load.
    WriteWholeFile("data/stg4/short.stg4_000", StageFile(PlayableStage(50)));
    ASSERT_EQ(LoadStageFile("data\\stg4\\short.stg4_000", 0, &g_StageStart), 1);
    EXPECT_EQ(g_Stage.m_nWidth, 50);
}

// A thread asked to stop (the program is closing) starts no loader: its load fails at once,
// without a box that would hold the close up.
static unsigned LoadOnceStopped(void* lpResult)
{
    while (!cThread::StopRequested()) Sleep(1);
    *static_cast<int*>(lpResult) = LoadStageFile("data\\stg4\\short.stg4_000", 0, &g_StageStart);
    return 0;
}

TEST_F(StageLoaderTest, ThreadAskedToStopLoadsNothingAndShowsNoBox)
{
    WriteWholeFile("data/stg4/short.stg4_000", StageFile(PlayableStage(50)));
    MarkWorkingStage();
    int nResult = -1;
    cThread thread;
    ASSERT_TRUE(thread.Start(LoadOnceStopped, &nResult));
    thread.Exit();
    EXPECT_EQ(nResult, 0);
    EXPECT_TRUE(HostRecordedMessageBoxes().empty());
    ExpectWorkingStageUntouched();
}
