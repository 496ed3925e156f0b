// The challenge stage select: which stages the list offers, where a cursor kept from an earlier
// visit lands when the list is shorter now, the stage file a line names, what starting a stage
// prepares and what a refused start leaves alone; then the scene itself, frame by frame on the
// headless graphics layer: paging, cancel, a missing stage file, a stage started, and the lines
// it draws.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "core/CheckedAccess.h"
#include "core/Log.h"
#include "core/MainWindow.h"
#include "core/Text.h"
#include "data/EdChara.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "data/StageLoader.h"
#include "frontend/ChallengeSelectScene.h"
#include "media/graphics/DDFill.h"
#include "media/graphics/GraphicsState.h"
#include "media/input/KeyInput.h"
#include "platform/host/Host.h"
#include "platform/win/WinMessage.h"
#include "records/SaveData.h"
#include "shell/MainWindowProc.h"
#include "shell/MenuCursor.h"
#include "shell/SceneManager.h"
#include "shell/ShellGlobals.h"
#include "tests/CaseGuard.h"
#include "tests/TempFolder.h"
#include "tests/platform/TestWindow.h"
#include "tests/platform_graphics/BmpFixture.h"

namespace {

// System sounds the main window was asked to play, and the close requests it was sent.
std::vector<WPARAM> g_Sounds;
int g_nCloses = 0;

// Records play-sound and close messages instead of acting on them and lets every other message
// take the default path. Returning 0 for WM_CLOSE keeps the test window alive.
LRESULT ChallengeTestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_PLAYSE) {
        g_Sounds.push_back(wParam);
        return 0;
    }
    if (message == WM_CLOSE) {
        ++g_nCloses;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeTestWindow()
{
    return CreateTestWindow("ChallengeSelectTestWindow", ChallengeTestWindowProc);
}

// A stage file that loads: one hero in an empty stage.
void WriteChallengeStage(const char* lpPath, int16_t nWidth)
{
    // m_nWidth is what the tests read back after a load, to tell which of several files of a stage
    // was chosen.
    cEdStage stage;
    stage.m_nWidth = nWidth;
    cEdChara hero;
    hero.m_nController = 0;
    hero.m_nGraphicIndex = 4;
    stage.m_vChara.push_back(hero);
    // An ASSERT in a void helper only returns from the helper; the caller carries on after a
    // failed write.
    ASSERT_TRUE(stage.SaveToFile(lpPath)) << lpPath;
}

// The game-wide state these tests change, put back after each.
struct SavedGameState {
    // CurrentScene is atomic, so it is read with load() here and written back by assignment in the
    // destructor.
    SavedGameState()
        : system(g_System), save(g_SaveData), row(SceneManager.ChallengeRow), top(SceneManager.ChallengeTop),
          requested(SceneManager.RequestedScene), previous(SceneManager.PreviousScene),
          current(SceneManager.CurrentScene.load()), mode(SceneManager.GameMode),
          ranking(SceneManager.ModeHasRanking), fade(SceneManager.FadeSpeed), input(InputStates),
          sounds(SoundTable)
    {
    }
    ~SavedGameState()
    {
        g_System = system;
        g_SaveData = save;
        SceneManager.ChallengeRow = row;
        SceneManager.ChallengeTop = top;
        SceneManager.RequestedScene = requested;
        SceneManager.PreviousScene = previous;
        SceneManager.CurrentScene = current;
        SceneManager.GameMode = mode;
        SceneManager.ModeHasRanking = ranking;
        SceneManager.FadeSpeed = fade;
        InputStates = input;
        SoundTable = sounds;
        // MenuCursor is not copied. It is reset instead, so a cursor moved in one test does not
        // carry into the next.
        MenuCursor.ResetMenuCursor();
    }
    cEdSystem system;
    cSaveData save;
    int32_t row, top, requested, previous, current, mode, ranking, fade;
    std::vector<cKeyInput> input;
    std::vector<DSSOUNDDATA> sounds;
};

// A fresh challenge game of a project with the given stages, all open or nOpen of them.
void SetChallengeProject(int32_t nStages, int32_t bAllOpen, int32_t nOpen)
{
    // SetDefaults comes first so settings from earlier tests do not carry in. nOpenChallenge is
    // set before ValidateSaveData, so validation may change it; StageCountFollows sets it again
    // afterwards for that reason.
    g_System.SetDefaults();
    g_System.m_nChallengeStages = nStages;
    g_System.m_bChallengeAllOpen = bAllOpen;
    g_SaveData.Reset();
    g_SaveData.nOpenChallenge = nOpen;
    g_SaveData.ValidateSaveData();
    SceneManager.GameMode = 1;
    SceneManager.TitleChoice = 2;
    SceneManager.ModeHasRanking = 0;
}

// A scratch folder as the current directory, the headless host and a main window that records
// the sounds asked of it.
class ChallengeFolder {
public:
    ChallengeFolder()
    {
        // EXPECT, not ASSERT, because gtest's ASSERT needs a function that returns void.
        m_folder = MakeScratchFolder("challenge_test_");
        EXPECT_FALSE(m_folder.empty());
        m_previous = std::filesystem::current_path();
        // The stage and bitmap paths in the tests are relative, so the scratch folder becomes the
        // working directory and data/stg4 and bmp are created inside it.
        std::filesystem::current_path(m_folder);
        std::filesystem::create_directories("data/stg4");
        std::filesystem::create_directories("bmp");
        // On the headless host, message boxes are recorded rather than shown. The record is
        // cleared so BoxTexts sees only this test's boxes.
        HostSelect(HostKind::Headless);
        HostClearRecordedMessageBoxes();
        CreateReportLog("Report_Game.txt");
        m_hWindow = MakeTestWindow();
        // The code under test sends its sound and close requests to hMainWnd, so it points at the
        // recording window.
        hMainWnd = m_hWindow;
        g_Sounds.clear();
        g_nCloses = 0;
    }
    ~ChallengeFolder()
    {
        // Waits for stage loaders still running before the window, the working directory and the
        // folder go away.
        WaitUntilOrGuard([] { return StageLoadersRunning() == 0; });
        hMainWnd = nullptr;
        if (m_hWindow != nullptr) DestroyWindow(m_hWindow);
        MSG msg;
        // Drains messages left for the destroyed window so they do not reach a later test.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        std::filesystem::current_path(m_previous);
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::filesystem::remove_all(m_folder, ec);
    }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
    HWND m_hWindow = nullptr;
};

std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    // Only the text of each recorded box is compared.
    for (const RecordedMessageBox& box : HostRecordedMessageBoxes()) texts.push_back(box.text);
    return texts;
}

TEST(ChallengeSelect, StageCountFollowsTheOpenStagesAndTheRecords)
{
    const SavedGameState saved;
    const struct {
        const char* name;
        int32_t nStages, bAllOpen, nOpen;
        int32_t nRecords;   // -1: as the save's validation leaves them
        int32_t want;
    } cases[] = {
        {"a fresh save offers one stage", 40, 0, 1, -1, 1},
        {"stages opened by clears", 40, 0, 7, -1, 7},
        {"all open offers the project's stages", 40, 1, 1, -1, 40},
        {"no more than the project has", 5, 0, 9, -1, 5},
        {"a project without challenge stages offers none", 0, 1, 1, -1, 0},
        {"a negative project count offers none", -3, 1, 1, -1, 0},
        {"never more than the save has records for", 40, 1, 1, 12, 12},
        {"an open count the save was not checked for", 40, 0, INT_MAX, 30, 30},
        {"a negative open count", 40, 0, -4, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetChallengeProject(c.nStages, c.bAllOpen, c.nOpen);
        // Set again after SetChallengeProject, whose validation may have changed it, so the
        // INT_MAX and -4 cases reach ChallengeStageCount as given.
        g_SaveData.nOpenChallenge = c.nOpen;
        // Fewer records cap the count: with 40 stages all open and 12 records, the list offers 12.
        if (c.nRecords >= 0) g_SaveData.ChallengeRecords.resize(static_cast<size_t>(c.nRecords));
        EXPECT_EQ(ChallengeStageCount(), c.want);
    }
}

TEST(ChallengeSelect, VisibleRowsAreAtMostTenAndNonePastTheEnd)
{
    const struct {
        int32_t nCount, nTop, want;
    } cases[] = {
        {0, 0, 0}, {1, 0, 1}, {10, 0, 10}, {40, 0, 10}, {40, 30, 10}, {40, 35, 5}, {3, 7, 0}, {5, -2, 7},
        {INT_MAX, INT_MIN + 1, 10},
    };
    // Every case fits min(10, count - top) floored at 0, with a negative top taken as given. For
    // example, 5 stages from top -2 give 7 rows, and INT_MAX from INT_MIN + 1 gives 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nCount << " from " << c.nTop);
        EXPECT_EQ(ChallengeVisibleRows(c.nCount, c.nTop), c.want);
    }
}

TEST(ChallengeSelect, AKeptCursorIsBroughtBackIntoTheList)
{
    const struct {
        const char* name;
        int32_t nRow, nTop, nCount;
        int32_t wantRow, wantTop;
    } cases[] = {
        {"in range stays", 12, 5, 40, 12, 5},
        {"the last page", 39, 30, 40, 39, 30},
        {"the save offers fewer stages now", 7, 5, 3, 2, 0},
        {"an empty list", 4, 2, 0, 0, 0},
        {"a top line past the last page", 35, 34, 40, 35, 30},
        {"a row above the top line", 3, 8, 40, 3, 3},
        {"a row below the visible lines", 25, 2, 40, 25, 16},
        {"negative values", -5, -9, 40, 0, 0},
        {"extreme values", INT_MAX, INT_MIN, 40, 39, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t nRow = c.nRow;
        int32_t nTop = c.nTop;
        // Worked cases: row 25 below the ten lines from top 2 moves the top to 16, so the row is
        // the last line shown (16 + 9 = 25). A top of 34 with 40 stages comes back to 30, the last
        // full page. Row 7 with only 3 stages becomes row 2 at top 0.
        ClampChallengeCursor(nRow, nTop, c.nCount);
        EXPECT_EQ(nRow, c.wantRow);
        EXPECT_EQ(nTop, c.wantTop);
        // The row is a line of the list as shown.
        if (c.nCount > 0) {
            EXPECT_GE(nRow, nTop);
            EXPECT_LT(nRow, nTop + ChallengeVisibleRows(c.nCount, nTop));
        }
    }
}

TEST(ChallengeSelect, StageNamesAndTheirRankingKeys)
{
    const SavedGameState saved;
    SetChallengeProject(40, 1, 1);
    const struct {
        int32_t nStage;
        const char* wantName;
        const char* wantKey;
    } cases[] = {
        {1, "data\\stg4\\c01-1.stg4", "data\\stg4\\c01."},
        {12, "data\\stg4\\c12-1.stg4", "data\\stg4\\c12."},
        {123, "data\\stg4\\c123-1.stg4", "data\\stg4\\c123."},
    };
    for (const auto& c : cases) {
        std::string name;
        // Stage numbers are at least two digits wide and name the first part's file.
        // SelectChallengeStage then sets the ranking key, the same name up to its dot, and sets
        // bPartChain.
        BuildChallengeStageName(name, c.nStage);
        EXPECT_EQ(name, c.wantName);
        SelectChallengeStage(c.nStage);
        EXPECT_EQ(g_SaveData.CurrentStageName, c.wantKey);
        EXPECT_EQ(g_SaveData.bPartChain, 1);
    }
}

TEST(ChallengeSelect, StartingAStagePreparesTheGameInIt)
{
    const SavedGameState saved;
    const ChallengeFolder folder;
    // Two numbered files of stage 2. The start is expected to take _004, which the width 24 shows.
    WriteChallengeStage("data\\stg4\\c02-1.stg4_000", 20);
    WriteChallengeStage("data\\stg4\\c02-1.stg4_004", 24);
    const struct {
        const char* name;
        int32_t bInfinite, nStartLives;
        int32_t wantStartLives, wantLives;
    } cases[] = {
        {"counted lives", 0, 3, 3, 2},
        {"infinite lives", 1, 3, kInfiniteLives, kInfiniteLives},
        {"the smallest starting lives do not wrap", 0, INT_MIN, INT_MIN, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetChallengeProject(40, 0, 5);
        CheckedAt(g_System.m_vInfiniteLives, 1) = c.bInfinite;
        CheckedAt(g_System.m_vStartLives, 1) = c.nStartLives;
        g_SaveData.nPart = 3;
        SceneManager.RequestedScene = 0;
        g_Sounds.clear();
        // Row 1 is the second line of the list, so stage 2 starts at part 1 whatever part the save
        // held.
        ASSERT_EQ(StartChallengeStage(1, 0), 1);
        EXPECT_EQ(g_Stage.m_nWidth, 24);   // the newest numbered file
        EXPECT_EQ(g_StageStart.m_nWidth, 24);
        EXPECT_EQ(g_SaveData.CurrentStageName, "data\\stg4\\c02.");
        EXPECT_EQ(g_SaveData.bPartChain, 1);
        EXPECT_EQ(g_SaveData.nStage, 2);
        EXPECT_EQ(g_SaveData.nPart, 1);
        // Counted lives go one below the starting count, so 3 gives 2. INT_MIN stays INT_MIN
        // instead of wrapping, and infinite lives stay kInfiniteLives.
        EXPECT_EQ(g_SaveData.nStageStartLives, c.wantStartLives);
        EXPECT_EQ(g_SaveData.nLives, c.wantLives);
        EXPECT_EQ(SceneManager.ChallengeRow, 1);
        EXPECT_EQ(SceneManager.ChallengeTop, 0);
        EXPECT_EQ(SceneManager.RequestedScene, kSceneStagePlay);
        EXPECT_EQ(SceneManager.PreviousScene, kSceneChallengeSelect);
        // A start asks for sound 1 once; each refusal below asks for sound 3.
        EXPECT_EQ(g_Sounds, std::vector<WPARAM>{1});
    }
    // Both stage files loaded, so no box was recorded in any case.
    EXPECT_TRUE(BoxTexts().empty());
}

TEST(ChallengeSelect, ARefusedStartLeavesTheSaveAndTheKeptCursor)
{
    const SavedGameState saved;
    const ChallengeFolder folder;
    const struct {
        const char* name;
        int32_t nOpen, nRow;
        std::vector<std::string> wantBoxes;
    } cases[] = {
        {"no stage file of that number", 5, 2, {"ステージファイル data\\stg4\\c03-1.stg4 が読み込めません！"}},
        {"an empty list", 0, 0, {}},
        {"a row past the stages offered", 2, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetChallengeProject(40, 0, c.nOpen);
        g_SaveData.nStage = 9;
        g_SaveData.nLives = 4;
        g_SaveData.nPart = 3;
        SceneManager.ChallengeRow = 6;
        SceneManager.ChallengeTop = 1;
        SceneManager.RequestedScene = kSceneChallengeSelect;
        HostClearRecordedMessageBoxes();
        g_Sounds.clear();
        // Every refusal returns 0, asks for sound 3, and leaves the save's stage, lives and part
        // and the kept row and top as they were. Only the missing file shows a box; an empty list
        // or a row past the offered stages is refused silently.
        EXPECT_EQ(StartChallengeStage(c.nRow, 0), 0);
        EXPECT_EQ(BoxTexts(), c.wantBoxes);
        EXPECT_EQ(g_Sounds, std::vector<WPARAM>{3});
        EXPECT_EQ(g_SaveData.nStage, 9);
        EXPECT_EQ(g_SaveData.nLives, 4);
        EXPECT_EQ(g_SaveData.nPart, 3);
        EXPECT_EQ(SceneManager.ChallengeRow, 6);
        EXPECT_EQ(SceneManager.ChallengeTop, 1);
        EXPECT_EQ(SceneManager.RequestedScene, kSceneChallengeSelect);
    }
}

// ---- the scene, frame by frame ----

constexpr uint32_t kSymbolRgb = 0x30C050;   // the cleared symbol of "bmp\Accessory.bmp"
// The cursor's colour in the Accessory.bmp written by SetUp.
constexpr uint32_t kCursorRgb = 0xC03048;
// The colour key: every pixel of that bitmap not covered by the cursor or the symbol.
constexpr uint32_t kKeyRgb = 0xFF00FF;

// Only the 32-bit display modes are picked, because the scene checks compare pixels with exact RGB
// values.
bool SceneModes(const ModeCase& m)
{
    return m.nDepth == 32;
}

class ChallengeSelectSceneTest : public TextTest {
protected:
    void SetUp() override
    {
        // The folder comes first so the bitmaps below are written into the scratch directory. The
        // state is saved before the base SetUp and the lines below change any globals.
        m_lpFolder = std::make_unique<ChallengeFolder>();
        m_lpSaved = std::make_unique<SavedGameState>();
        TextTest::SetUp();
        // An ASSERT failure inside the base SetUp only returns from it, so the fixture checks here
        // and stops.
        if (HasFatalFailure()) return;
        // The scenes load their system surfaces from the program's bitmap table.
        lpSurfaceArray = SystemSurfaces;
        lpBitmapTable = BitmapFileTable;
        nSurfaceCount = SystemSurfaceCount;
        // The cursor at (0, 0) and the cleared symbol at (96, 0), 32 x 32 each, on the key colour.
        bmpfixture::Image accessory;
        accessory.width = 128;
        accessory.height = 32;
        // A 128 x 32 image of key colour, then two 32 x 32 squares: the cursor at x 0..31 and the
        // symbol at x 96..127.
        accessory.pixels.assign(128 * 32, kKeyRgb);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                accessory.pixels[static_cast<size_t>(y * 128 + x)] = kCursorRgb;
                accessory.pixels[static_cast<size_t>(y * 128 + 96 + x)] = kSymbolRgb;
            }
        bmpfixture::Image window;
        window.width = window.height = 16;
        window.pixels.assign(16 * 16, 0x405060);
        ASSERT_TRUE(bmpfixture::WriteFile("bmp/Accessory.bmp", bmpfixture::Encode(accessory, {})));
        ASSERT_TRUE(bmpfixture::WriteFile("bmp/Window.bmp", bmpfixture::Encode(window, {})));

        // Both fonts are given this 640 x 480 picture; font 1 is 16 pixels high and font 2 is 32.
        m_lpWindowPicture = NewSurface(640, 480);
        DDFillSurface(m_lpWindowPicture, 77);
        InitFont(&FontTable[1], "ＭＳ ゴシック", 0, 16, 16, 16, kTextColour, m_lpWindowPicture, 1, 240, nullptr, 0);
        InitFont(&FontTable[2], "ＭＳ ゴシック", 0, 32, 32, 32, kTextColour, m_lpWindowPicture, 1, 240, nullptr, 0);
        for (int32_t i : {1, 2}) FontTable[static_cast<size_t>(i)].m_bLetterPictures = 0;
        // One input slot, which Frame fills each frame, and one sound entry.
        InputStates.assign(1, cKeyInput());
        SoundTable.assign(1, DSSOUNDDATA{});
        SceneManager.FadeSpeed = 10;
        // RunUntilHandedOver waits for CurrentScene to change, so it must start as the challenge
        // select.
        SceneManager.CurrentScene = kSceneChallengeSelect;
    }
    void TearDown() override
    {
        // Every surface loaded, every picture made: nothing asked the program to close.
        EXPECT_EQ(g_nCloses, 0);
        // The scene is released before the fonts and surfaces it drew with. The state is restored
        // before the folder, whose destructor puts back the working directory.
        m_lpScene.reset();
        ReleaseFont(&FontTable[1]);
        ReleaseFont(&FontTable[2]);
        TextTest::TearDown();
        lpSurfaceArray = nullptr;
        lpBitmapTable = nullptr;
        nSurfaceCount = 0;
        m_lpSaved.reset();
        m_lpFolder.reset();
    }

    // A challenge project whose UI texts the screen shows; the scene is made afresh.
    void MakeScene(int32_t nStages, int32_t bAllOpen, int32_t nOpen)
    {
        SetChallengeProject(nStages, bAllOpen, nOpen);
        // The pixel positions in the tests assume that "Stage" and "Total" are 5 characters each.
        g_System.m_vText[0] = "Stage";
        g_System.m_vText[3] = "Best";
        g_System.m_vText[4] = "Total";
        // The kept cursor is read on the first frame, not here, because ReopensOnTheStage… sets
        // ChallengeRow after this call and still sees it clamped.
        m_lpScene = std::make_unique<cChallengeSelectScene>();
    }

    // One frame with these directions and buttons held (a press is reported on its first frame).
    void Frame(uint16_t wDirection = 0, uint16_t wButton = 0)
    {
        cKeyInput& input = InputStates[0];
        input.m_wDirection = wDirection;
        input.m_wButton = wButton;
        // The held state is written directly, so a direction that stays held across calls is one
        // press until a Frame() with nothing held releases it.
        m_lpScene->RunFrame();
    }
    void Press(uint16_t wDirection, uint16_t wButton = 0)
    {
        // Held for one frame, then released, so each Press gives exactly one new press.
        Frame(wDirection, wButton);
        Frame();
    }
    void RunUntilPhase(int32_t nPhase)
    {
        // Capped at 200 frames, so a scene that never reaches the phase fails the ASSERT instead
        // of hanging.
        for (int i = 0; i < 200 && m_lpScene->Phase() != nPhase; ++i) Frame();
        ASSERT_EQ(m_lpScene->Phase(), nPhase);
    }
    void RunUntilHandedOver()
    {
        // Also capped at 200 frames; callers check CurrentScene afterwards.
        for (int i = 0; i < 200 && SceneManager.CurrentScene == kSceneChallengeSelect; ++i) Frame();
    }
    // Whether the pixel of the screen picture has the colour (0xRRGGBB).
    bool ScreenHas(int32_t x, int32_t y, uint32_t rgb)
    {
        int32_t r = 0, g = 0, b = 0;
        // The raw pixel of the first scene picture is split into channels and packed back as
        // 0xRRGGBB to match the colour constants.
        Channels(Get(&ScenePictures[0], x, y), &r, &g, &b);
        return static_cast<uint32_t>((r << 16) | (g << 8) | b) == rgb;
    }

    std::unique_ptr<ChallengeFolder> m_lpFolder;
    std::unique_ptr<SavedGameState> m_lpSaved;
    std::unique_ptr<cChallengeSelectScene> m_lpScene;
    DDSURFACEDATA* m_lpWindowPicture = nullptr;
};

TEST_P(ChallengeSelectSceneTest, ReopensOnTheStageLastStartedBroughtIntoTheListAsItIsNow)
{
    const struct {
        const char* name;
        int32_t nStages, bAllOpen, nOpen, nKeptRow, nKeptTop;
        int32_t wantRow, wantTop, wantRows;
        const char* wantKey;
    } cases[] = {
        {"the stage last started", 40, 1, 1, 17, 12, 17, 12, 10, "data\\stg4\\c18."},
        {"a save that offers fewer stages now", 40, 0, 3, 7, 5, 2, 0, 3, "data\\stg4\\c03."},
        {"a save that offers none", 0, 1, 1, 4, 1, 0, 0, 0, "data\\stg4\\c01."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene(c.nStages, c.bAllOpen, c.nOpen);
        SceneManager.ChallengeRow = c.nKeptRow;
        SceneManager.ChallengeTop = c.nKeptTop;
        // Worked cases: with 3 open stages, a kept row 7 becomes row 2 at top 0, and the ranking
        // key follows the row to c03. With no stages, row and top become 0 and the key still names
        // stage 1.
        Frame();
        EXPECT_EQ(MenuCursor.Current().row, c.wantRow);
        EXPECT_EQ(m_lpScene->TopLine(), c.wantTop);
        EXPECT_EQ(m_lpScene->VisibleRows(), c.wantRows);
        EXPECT_EQ(g_SaveData.CurrentStageName, c.wantKey);
    }
}

TEST_P(ChallengeSelectSceneTest, TenLinesAtMostAndAPageJumpMovesByOneLineLess)
{
    MakeScene(15, 1, 1);
    RunUntilPhase(1);
    EXPECT_EQ(m_lpScene->StageCount(), 15);
    EXPECT_EQ(m_lpScene->VisibleRows(), 10);
    const struct {
        const char* name;
        uint16_t wDirection;
        int32_t wantRow, wantTop;
    } steps[] = {
        {"down in the page", kDirDown, 1, 0},
        {"page right stops at the last page", kDirRight, 10, 5},
        {"page right on the last page goes to the last stage", kDirRight, 14, 5},
        {"down on the last stage stays", kDirDown, 14, 5},
        {"page left", kDirLeft, 5, 0},
        {"up to the top line's stage", kDirUp, 4, 0},
        {"page left on the first page goes to the first stage", kDirLeft, 0, 0},
        {"up on the first stage stays", kDirUp, 0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // A page jump moves the row by nine, so 1 becomes 10, and moves the top no further than
        // the last page, 5. On the last page the jump goes to stage 14, and page left from 14 at
        // top 5 gives row 5 at top 0. The cursor's y is 160 plus 32 per line below the top.
        Press(step.wDirection);
        EXPECT_EQ(MenuCursor.Current().row, step.wantRow);
        EXPECT_EQ(m_lpScene->TopLine(), step.wantTop);
        EXPECT_EQ(m_lpScene->VisibleRows(), 10);
        EXPECT_EQ(MenuCursor.Current().y, 160 + 32 * (step.wantRow - step.wantTop));
        std::string key;
        FormatString(key, "data\\stg4\\c%02d.", step.wantRow + 1);
        EXPECT_EQ(g_SaveData.CurrentStageName, key);
    }
    EXPECT_TRUE(g_Sounds.empty());   // the cursor's own sound is played on the sound layer
}

TEST_P(ChallengeSelectSceneTest, CancelReturnsToTheTitle)
{
    MakeScene(40, 1, 1);
    RunUntilPhase(1);
    // Button 2 starts phase 2 and asks for sound 2 once; the scene then hands over to the title.
    Press(0, 2);
    EXPECT_EQ(m_lpScene->Phase(), 2);
    EXPECT_EQ(g_Sounds, std::vector<WPARAM>{2});
    RunUntilHandedOver();
    EXPECT_EQ(SceneManager.CurrentScene.load(), kSceneTitle);
    EXPECT_EQ(SceneManager.PreviousScene, kSceneChallengeSelect);
}

TEST_P(ChallengeSelectSceneTest, AMissingStageIsReportedOncePerPressAndAFoundOneStarts)
{
    MakeScene(40, 0, 3);
    SceneManager.ChallengeRow = 2;
    RunUntilPhase(1);
    // Confirm held for several frames: one refusal, one box.
    Frame(0, 1);
    Frame(0, 1);
    Frame(0, 1);
    Frame();
    // Only the first frame of the held press is acted on: three frames give one box for the
    // missing c03 and one sound 3, and the scene stays in phase 1.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"ステージファイル data\\stg4\\c03-1.stg4 が読み込めません！"});
    EXPECT_EQ(g_Sounds, std::vector<WPARAM>{3});
    EXPECT_EQ(m_lpScene->Phase(), 1);

    // Stage 3 has no file. Writing stage 2 and moving up one line makes the next confirm succeed.
    WriteChallengeStage("data\\stg4\\c02-1.stg4_000", 21);
    g_Sounds.clear();
    Press(kDirUp);
    Press(0, 1);
    EXPECT_EQ(m_lpScene->Phase(), 2);
    EXPECT_EQ(g_Sounds, std::vector<WPARAM>{1});
    EXPECT_EQ(g_Stage.m_nWidth, 21);
    EXPECT_EQ(g_SaveData.nStage, 2);
    EXPECT_EQ(SceneManager.ChallengeRow, 1);
    EXPECT_EQ(SceneManager.ChallengeTop, 0);
    RunUntilHandedOver();
    EXPECT_EQ(SceneManager.CurrentScene.load(), kSceneStagePlay);
    EXPECT_EQ(SceneManager.PreviousScene, kSceneChallengeSelect);
    // Still one box: the successful start added none.
    EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_P(ChallengeSelectSceneTest, ClearedStagesCarryTheSymbolAndBestScoresShowWhenSwitchedOn)
{
    // "Stage" is 5 characters: the symbol stands at x 288, the best score at x 352.
    for (const int32_t bShowBest : {1, 0}) {
        SCOPED_TRACE(bShowBest);
        MakeScene(40, 0, 4);
        g_System.m_bChallengeShowHighScore = bShowBest;
        g_SaveData.ChallengeRecords[1].bCleared = 1;
        g_SaveData.ChallengeRecords[1].nBest = 4321;
        g_SaveData.ChallengeRecords[3].bCleared = 1;
        RunUntilPhase(1);
        ASSERT_FALSE(ScenePictures.empty());
        for (int32_t line = 0; line < 4; ++line) {
            SCOPED_TRACE(line);
            const int32_t y = 160 + 32 * line;
            // Line n starts at y 160 + 32n. The symbol's square is sampled at its middle, 16
            // pixels in from x 288, and only the cleared stages 2 and 4 must show it.
            EXPECT_EQ(ScreenHas(288 + 16, y + 16, kSymbolRgb), line == 1 || line == 3);
            // Ink of the text colour in a 128 x 32 box at x 352 is taken as the best score. When
            // the switch is on, each of the four open lines is expected to have ink, not only the
            // one given a best.
            const int32_t nScoreInk = CountRaw(&ScenePictures[0], 352, y, 32 * 4, 32,
                                               PaletteRaw(&ScenePictures[0], kTextColour));
            if (bShowBest) EXPECT_GT(nScoreInk, 0);
            else EXPECT_EQ(nScoreInk, 0);
        }
        // Lines past the open stages stay empty.
        EXPECT_EQ(CountRaw(&ScenePictures[0], 32, 160 + 32 * 4, 576, 32 * 6, PaletteRaw(&ScenePictures[0], kTextColour)),
                  0);
        // The cursor stands on the first line.
        Frame();
        int32_t r = 0, g = 0, b = 0;
        Channels(Get(&BackBuffer, 32 + 16, 160 + 16), &r, &g, &b);
        EXPECT_EQ(static_cast<uint32_t>((r << 16) | (g << 8) | b), kCursorRgb);
        // Drops the scene so that MakeScene builds a new one on the next pass.
        m_lpScene.reset();
    }
}

TEST_P(ChallengeSelectSceneTest, TheTotalLineNeedsTheSwitchAndAScore)
{
    const struct {
        int32_t bShow, nTotal;
        bool wantLine;
    } cases[] = {{1, 500, true}, {1, 0, false}, {0, 500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bShow << " " << c.nTotal);
        MakeScene(40, 1, 1);
        g_System.m_bChallengeShowTotalScore = c.bShow;
        g_SaveData.nHighScoreTotal = c.nTotal;
        Frame();
        ASSERT_FALSE(ScenePictures.empty());
        // "Total500" is 8 characters of font 1, centred on x 320 at y 88.
        const uint32_t ink = PaletteRaw(&ScenePictures[0], kTextColour);
        // Eight characters of 16 pixels make 128, and 320 - 64 = 256. Ink inside x 256..383 means
        // the line was drawn, and no ink on either side shows it is centred.
        EXPECT_EQ(CountRaw(&ScenePictures[0], 256, 88, 128, 16, ink) > 0, c.wantLine);
        EXPECT_EQ(CountRaw(&ScenePictures[0], 0, 88, 255, 16, ink), 0);
        EXPECT_EQ(CountRaw(&ScenePictures[0], 385, 88, 255, 16, ink), 0);
        m_lpScene.reset();
    }
}

TEST_P(ChallengeSelectSceneTest, TheRankingButtonsNeedTheModesRankings)
{
    for (const int32_t bRankings : {1, 0}) {
        SCOPED_TRACE(bRankings);
        MakeScene(40, 1, 1);
        CheckedAt(g_System.m_vRanking, 1).m_bEnabled = bRankings;
        // Ranking kinds 0 and 2 are enabled. Button 4 toggles the panel, and button 8 moves from
        // kind 0 to 2, past the disabled kind 1. With rankings off, the panel still closes, but it
        // cannot reopen, the kind stays 0 and no sound 6 is asked for.
        CheckedAt(g_System.m_vRanking, 1).m_vKind = {1, 0, 1, 0, 0};
        g_SaveData.nRankingKind = 0;
        g_SaveData.bRankingPanel = 1;
        RunUntilPhase(1);
        g_Sounds.clear();
        Press(0, 4);
        EXPECT_EQ(g_SaveData.bRankingPanel, 0);
        Press(0, 4);
        EXPECT_EQ(g_SaveData.bRankingPanel, bRankings);
        Press(0, 8);
        EXPECT_EQ(g_SaveData.nRankingKind, bRankings ? 2 : 0);
        const std::vector<WPARAM> wantSounds = bRankings ? std::vector<WPARAM>{6, 6, 6} : std::vector<WPARAM>{};
        EXPECT_EQ(g_Sounds, wantSounds);
        m_lpScene.reset();
    }
}

// One instance for each 32-bit mode that ModesWhere picks, each named by ModeName.
INSTANTIATE_TEST_SUITE_P(Modes, ChallengeSelectSceneTest, ::testing::ValuesIn(ModesWhere(SceneModes)), ModeName);

}  // namespace
