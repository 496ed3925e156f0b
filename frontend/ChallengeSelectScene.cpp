/*
 * Runs the challenge stage-select menu. The menu lists the open challenge stages with clear marks
 * and best scores, and lets the player start a stage, go back to the title, or show and page the
 * ranking panel. The scene moves through three phases: fade in, selection and fade out. Enter
 * restores the cursor saved in SceneManager by the last start. StartChallengeStage fills
 * g_SaveData and installs ChallengeStageEnded, which records the clear and best score, opens the
 * next stage and writes the save before returning to this menu.
 */
#include "frontend/ChallengeSelectScene.h"

#include <algorithm>
#include <climits>

#include "core/CheckedAccess.h"
#include "core/Log.h"
#include "core/Text.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "data/ProjectPaths.h"
#include "media/graphics/DDBlt.h"
#include "media/graphics/DDFill.h"
#include "media/graphics/GraphicsState.h"
#include "media/text/Font.h"
#include "objects/PlayNumbers.h"
#include "records/NumberFormat.h"
#include "records/RankingDraw.h"
#include "records/RankingFile.h"
#include "records/SaveData.h"
#include "shell/MainWindowProc.h"
#include "shell/MenuCursor.h"
#include "shell/ShellGlobals.h"
#include "stage/PlayState.h"
#include "stage/StageStart.h"

namespace {

// These are loaded in Enter and released in the destructor, always as this pair.
constexpr int32_t kChallengeSurfaces[] = {kAccessorySurface, kWindowSurface};
// The index of challenge play in the per-mode project tables for rankings, infinite lives and
// starting lives.
constexpr int32_t kChallengeMode = 1;
constexpr int32_t kListX = 32;
constexpr int32_t kListY = 160;
constexpr int32_t kLinePitch = 32;
constexpr int32_t kRankingX = 292;
constexpr int32_t kRankingY = 108;

// The ranking switch of challenge play.
int32_t ChallengeKeepsRankings()
{
    return CheckedAt(g_System.m_vRanking, kChallengeMode).m_bEnabled;
}

const char* UiText(int32_t nIndex)
{
    return CheckedAt(g_System.m_vText, nIndex).c_str();
}

cScene* MakeChallengeSelectScene()
{
    return new cChallengeSelectScene();
}

}  // namespace

int32_t ChallengeStageCount()
{
    // The records follow the project's stage count after every load; a save that has not been
    // through that yet offers no stage it cannot record.
    const int32_t nRecords = static_cast<int32_t>(std::min<size_t>(g_SaveData.ChallengeRecords.size(), INT32_MAX));
    // For example, with all-open off, 5 stages open and only 3 records, 3 stages are offered. A
    // negative open count shows none.
    const int32_t nOpen = g_System.m_bChallengeAllOpen ? g_System.m_nChallengeStages : g_SaveData.nOpenChallenge;
    return std::clamp(nOpen, 0, nRecords);
}

int32_t ChallengeVisibleRows(int32_t nCount, int32_t nTop)
{
    // The subtraction is done in 64 bits, so a large count minus a negative top cannot overflow
    // before the clamp.
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(nCount) - nTop, 0, kChallengeListRows));
}

void ClampChallengeCursor(int32_t& nRow, int32_t& nTop, int32_t nCount)
{
    // The top is first held to the last full page, and the row to the list. The window is then
    // scrolled just enough to show the row. An empty list leaves both at 0.
    nTop = std::clamp(nTop, 0, std::max(nCount - kChallengeListRows, 0));
    nRow = std::clamp(nRow, 0, std::max(nCount - 1, 0));
    if (nRow < nTop) nTop = nRow;
    else if (nRow >= nTop + kChallengeListRows) nTop = nRow - kChallengeListRows + 1;
}

void BuildChallengeStageName(std::string& out, int32_t nStage)
{
    // The stage number gets at least two digits and the part is always 1, so stage 3 uses "03-1".
    FormatString(out, "%s%02d-1.%s", ProjectPathTable[37], nStage, ProjectExtTable[kStageFileExt]);
}

void SelectChallengeStage(int32_t nStage)
{
    std::string name;
    BuildChallengeStageName(name, nStage);
    g_SaveData.SetCurrentStageName(name);
    // The ranking is loaded for the newly chosen stage name, so the panel shows that stage's
    // records.
    if (SceneManager.ModeHasRanking)
        LoadRankingFile(g_RankingFile, SceneManager.GameMode, g_SaveData.CurrentStageName);
}

int StartChallengeStage(int32_t nRow, int32_t nTop)
{
    // An empty list has no stage under the cursor: starting "stage 1" there would play a stage
    // the save has no record for.
    if (nRow < 0 || nRow >= ChallengeStageCount()) {
        PlayMenuSound(3);
        return 0;
    }
    std::string name;
    BuildChallengeStageName(name, nRow + 1);
    if (!LoadStageForStart(name.c_str())) {
        PlayMenuSound(3);
        return 0;
    }
    PlayMenuSound(1);
    // The name is taken from the loaded stage's path, not from the name built above.
    g_SaveData.SetCurrentStageName(g_Stage.m_strFilePath);
    g_SaveData.nPart = 1;
    g_SaveData.nStage = nRow + 1;
    if (CheckedAt(g_System.m_vInfiniteLives, kChallengeMode) != 0) {
        // The stage-start count and the current count are both set to the infinite marker.
        g_SaveData.nStageStartLives = g_SaveData.nLives = kInfiniteLives;
    } else {
        // A project value of the smallest int must not wrap to the largest.
        const int32_t nStart = CheckedAt(g_System.m_vStartLives, kChallengeMode);
        g_SaveData.nStageStartLives = nStart;
        // Starting lives of 3 store 3 at stage start and leave 2 in hand.
        g_SaveData.nLives = nStart == INT32_MIN ? nStart : nStart - 1;
    }
    g_SaveData.bPartChain = 1;
    SceneManager.ChallengeRow = nRow;
    SceneManager.ChallengeTop = nTop;
    // When the stage ends, play calls ChallengeStageEnded to pick the next scene.
    SetStageOutcomeHandler(ChallengeStageEnded);
    SceneManager.RequestedScene = kSceneStagePlay;
    SceneManager.PreviousScene = kSceneChallengeSelect;
    return 1;
}

int32_t ChallengeStageEnded(cPlayState& state, StageOutcome nOutcome)
{
    // Any outcome other than a clear ends at the title without touching the record.
    if (nOutcome != kStageCleared) return kSceneTitle;
    // nPart is put back to this pre-call value after the record is written.
    const int32_t nClearedPart = g_SaveData.nPart;
    if (state.GoOnToNextPart()) return kSceneStagePlay;
    // Stage numbers are 1-based, while records are 0-based.
    cChallengeRecord& record = CheckedAt(g_SaveData.ChallengeRecords, g_SaveData.nStage - 1);
    record.bCleared = 1;
    // The total rises only by the improvement: a total of 1000, a best of 300 and a new score of
    // 500 leave a total of 1200 and a best of 500.
    if (record.nBest < g_SaveData.nTotalScore) {
        g_SaveData.nHighScoreTotal =
            ClampToInt32(static_cast<int64_t>(g_SaveData.nHighScoreTotal) + g_SaveData.nTotalScore - record.nBest);
        record.nBest = g_SaveData.nTotalScore;
    }
    // Only clearing the furthest open stage opens another one, capped at the project's stage
    // count: 4 open and stage 4 cleared gives 5.
    if (g_SaveData.nStage >= g_SaveData.nOpenChallenge)
        g_SaveData.nOpenChallenge = std::min(g_SaveData.nStage + 1, g_System.m_nChallengeStages);
    if (!SaveChallengeSave()) WriteReportLog("the challenge save could not be written");
    g_SaveData.nPart = nClearedPart;
    return kSceneChallengeSelect;
}

cChallengeSelectScene::cChallengeSelectScene() : cMenuScene(15)
{
    // Phase indexes follow this order; setting m_nPhase to 2 starts the fade out.
    m_vPhases = {static_cast<PhaseHandler>(&cChallengeSelectScene::RunFadeInPhase),
                 static_cast<PhaseHandler>(&cChallengeSelectScene::StageSelectPhase),
                 static_cast<PhaseHandler>(&cChallengeSelectScene::RunFadeOutPhase)};
}

cChallengeSelectScene::~cChallengeSelectScene()
{
    ReleaseSceneSurfaces(kChallengeSurfaces, 2);
}

void cChallengeSelectScene::RecountStages()
{
    m_nStageCount = ChallengeStageCount();
    m_nRows = ChallengeVisibleRows(m_nStageCount, m_nTop);
}

void cChallengeSelectScene::Enter()
{
    RequestSceneMusic(2);
    LoadSceneSurfaces(kChallengeSurfaces, 2);
    MenuCursor.ResetMenuCursor();
    // The list reopens on the stage last started; the save may offer fewer stages now than then.
    int32_t nRow = SceneManager.ChallengeRow;
    m_nTop = SceneManager.ChallengeTop;
    ClampChallengeCursor(nRow, m_nTop, ChallengeStageCount());
    MENUCURSOR& cursor = MenuCursor.Current();
    cursor.row = nRow;
    cursor.x = kListX;
    // The cursor's y position is its offset inside the visible window: row 7 with top 5 sits two
    // pitches below kListY.
    cursor.y = kListY + (nRow - m_nTop) * kLinePitch;
    RecountStages();
    SelectChallengeStage(nRow + 1);
    // The whole screen is drawn once into a 640 by 480 picture, and it is redrawn only when
    // something on it changes.
    if (MakeScenePicture(640, 480, 0)) DrawScreen();
    m_nPhaseStep = 0;
}

void cChallengeSelectScene::DrawScreen()
{
    if (ScenePictures.empty()) return;
    DDSURFACEDATA* lpScreen = &ScenePictures[0];
    FontDrawWindow(&FontTable[2], lpScreen, 1, 1, 638, 478);
    const std::string& heading = CheckedAt(g_System.m_vTitleMenu, 2).m_strText;
    // For centring, each character counts as 32 pixels, so a 5-character heading starts at x 240.
    FontDraw(&FontTable[2], lpScreen, 320 - 16 * CountChars(heading.c_str()), 32, heading.c_str());
    if (g_System.m_bChallengeShowTotalScore && g_SaveData.nHighScoreTotal > 0) {
        const char* lpLabel = UiText(4);
        const int32_t nChars = CountChars(lpLabel) + CountDigits(g_SaveData.nHighScoreTotal);
        // A 10-character line starts at 320 - 80 = 240.
        FontPrintf(&FontTable[1], lpScreen, 320 - 16 * nChars / 2, 88, "%s%d", lpLabel, g_SaveData.nHighScoreTotal);
    }
    if (!g_SaveData.bRankingPanel && g_System.m_bChallengeShowHighScore)
        FontPrintf(&FontTable[2], lpScreen, 32, 128, "         %s", UiText(3));
    // Recounting here keeps the drawn rows in step with the current save.
    RecountStages();
    const char* lpStageLabel = UiText(0);
    const int32_t g = CountChars(lpStageLabel);
    for (int32_t i = 0; i < m_nRows; ++i) {
        const int32_t f = m_nTop + i;
        const int32_t y = kListY + kLinePitch * i;
        const cChallengeRecord& record = CheckedAt(g_SaveData.ChallengeRecords, f);
        FontPrintf(&FontTable[2], lpScreen, 64, y, "%s%d", lpStageLabel, f + 1);
        // The clear mark sits four character cells past the stage label.
        if (record.bCleared) DDBlt(lpScreen, 32 * (g + 4), y, 32, 32, &SystemSurfaces[kAccessorySurface], 96, 0, 1);
        if (g_System.m_bChallengeShowHighScore) FontPrintf(&FontTable[2], lpScreen, 32 * g + 192, y, "%d", record.nBest);
    }
    if (ChallengeKeepsRankings() && g_SaveData.bRankingPanel)
        DrawRankingOfKind(g_RankingFile, lpScreen, kRankingX, kRankingY, g_SaveData.nRankingKind, -1);
}

void cChallengeSelectScene::ShowScreen()
{
    if (ScenePictures.empty()) return;
    // A lost picture gets its content drawn again before it is shown.
    if (ScenePictures[0].bLost) {
        DrawScreen();
        ScenePictures[0].bLost = 0;
    }
    DDBlt(&BackBuffer, 0, 0, 640, 480, &ScenePictures[0], 0, 0, 0);
    CyclePalette();
}

void cChallengeSelectScene::StageSelectPhase()
{
    cKeyInput& input = CheckedAt(InputStates, 0);
    RecountStages();
    MENUCURSOR& cursor = MenuCursor.Current();
    MenuCursor.MoveListCursor(input, 1, m_nTop, kListY, kLinePitch, kListX, m_nRows, m_nStageCount, 1);
    PlayCursorSound(input, 3, SoundTable, 0);
    // Any direction input reloads the ranking and redraws, even at the list's ends.
    if (input.m_wDirection != 0) {
        SelectChallengeStage(cursor.row + 1);
        DrawScreen();
    }
    // A confirmed start wins over every other button in the same frame, and a failed start stays
    // in this phase.
    if (input.m_wButton & 1) {
        if (StartChallengeStage(cursor.row, m_nTop)) m_nPhase = 2;
        return;
    }
    if (input.m_wButton & 2) {
        PlayMenuSound(2);
        SceneManager.RequestedScene = kSceneTitle;
        SceneManager.PreviousScene = kSceneChallengeSelect;
        m_nPhase = 2;
        return;
    }
    // Button 4 and button 8 are handled as alternatives, so only one of them acts per frame.
    if (input.m_wButton & 4) {
        if (ChallengeKeepsRankings()) {
            PlayMenuSound(6);
            g_SaveData.bRankingPanel = g_SaveData.bRankingPanel ? 0 : 1;
            DrawScreen();
        } else {
            // With rankings off the panel flag is forced off, so the panel never shows.
            g_SaveData.bRankingPanel = 0;
        }
    } else if ((input.m_wButton & 8) && ChallengeKeepsRankings()) {
        // The ranking kind steps only when at least two kinds exist, but the screen is redrawn
        // either way.
        if (g_System.CountRankingKinds(SceneManager.GameMode) >= 2) {
            PlayMenuSound(6);
            g_SaveData.StepEnabledMenuItem(SceneManager.GameMode, 1);
        }
        DrawScreen();
    }
    ShowScreen();
    DDBlt(&BackBuffer, cursor.x, cursor.y, 32, 32, &SystemSurfaces[kAccessorySurface], 0, 0, 1);
}

void cChallengeSelectScene::FadeIn()
{
    // At 8 bits per pixel the picture is redrawn on every fade-in frame.
    if (nBpp == 8) DrawScreen();
    ShowScreen();
    if (SceneFadeInStep()) m_nPhase = 1;
}

void cChallengeSelectScene::FadeOut()
{
    // Nothing changes until the fade finishes. Then the back buffer is cleared, and the requested
    // scene becomes current.
    if (!SceneFadeOutStep()) return;
    DDFillSurface(&BackBuffer, 16);
    MenuCursor.ResetMenuCursor();
    SceneManager.PreviousScene = kSceneChallengeSelect;
    SceneManager.CurrentScene = SceneManager.RequestedScene;
}

void RegisterChallengeSelectScene()
{
    // The scene is built through this factory when kSceneChallengeSelect is requested.
    RegisterSceneFactory(kSceneChallengeSelect, MakeChallengeSelectScene);
}
