/*
 * Runs the title screen as a menu scene of four phases: fade in, the title menu, the continue slot
 * list and fade out; m_nPhase indexes the handler list built in the constructor. The menu phase
 * turns the confirmed item into a game mode, prepares the progress and sets the requested scene,
 * which FadeOut makes current once the fade ends. Free play and replay ask the main window for a
 * file dialog and wait for it. A choice whose scene has no registered factory is refused with a
 * sound and a report line. The menu panel is drawn once into ScenePictures[0] and redrawn whenever
 * that surface is lost.
 */
#include "frontend/TitleScene.h"

#include <algorithm>

#include "core/CheckedAccess.h"
#include "core/Log.h"
#include "core/MainWindow.h"
#include "core/Text.h"
#include "data/EdSystem.h"
#include "frontend/SaveSlotList.h"
#include "media/graphics/DDBlitEffects.h"
#include "media/graphics/DDBlt.h"
#include "media/graphics/DDFill.h"
#include "media/graphics/GraphicsState.h"
#include "media/text/Font.h"
#include "platform/win/WinMessage.h"
#include "records/SaveData.h"
#include "shell/MainWindowProc.h"
#include "shell/MenuCursor.h"
#include "shell/ShellGlobals.h"
#include "stage/ReplayKeys.h"
#include "stage/StageStart.h"

// Enter moves TitleMenuX in picture mode so the panel is centred on x 288; a 192-pixel strip gives
// 288 - 96 = 192.
int32_t TitleMenuX = 192;
int32_t TitleMenuY = 240;

namespace {

// Loaded by Enter and released by the destructor; both pass the count 4.
constexpr int32_t kTitleSurfaces[] = {kTitleSurface, kGameModeSurface, kAccessorySurface, kWindowSurface};
constexpr int32_t kSlotX = 152;
constexpr int32_t kSlotY = 160;

// An item value indexes g_System.m_vTitleMenu and, in picture mode, picks the 32-pixel strip of
// the game-mode surface at y = 32 * value; kReplay takes the strip at y 128.
enum TitleChoiceValue : int32_t {
    kNewStory = 0,
    kContinue = 1,
    kChallenge = 2,
    kFreePlay = 3,
    kReplay = 4,
    kOptions = 5,
    kExit = 6,
};

int32_t RankingSwitchOf(int32_t nMode)
{
    return CheckedAt(g_System.m_vRanking, nMode).m_bEnabled;
}

// Sends a file request to the main window and waits for its dialog to end.
int RequestFileViaUi(UINT message)
{
    SendRequestAndWait(message, 0, FileDialogDone);
    // The dialog's outcome is read only after the wait, so it belongs to this request.
    return FileDialogResult.load() != 0 ? 1 : 0;
}

// A choice whose scene cannot be made: the refusal sound, a report line, and the title stays.
void RefuseTitleChoice(int32_t nChoice, int32_t nScene)
{
    PlayMenuSound(3);
    WriteReportLog("title choice %d refused: scene %d cannot be made", nChoice, nScene);
}

}  // namespace

// Only choices with a scene of their own map to one; free play, replay and exit give -1, and free
// play checks its stage-play scene later, after the stage is loaded.
int32_t TitleChoiceScene(int32_t nTitleChoice)
{
    switch (nTitleChoice) {
    case kNewStory:
    case kContinue: return kSceneWorldMap;
    case kChallenge: return kSceneChallengeSelect;
    case kOptions: return kSceneOptions;
    default: return -1;
    }
}

bool TitleChoiceAvailable(int32_t nTitleChoice)
{
    const int32_t nScene = TitleChoiceScene(nTitleChoice);
    // -1 counts as available.
    return nScene < 0 || HasSceneFactory(nScene);
}

int OpenStageFileViaUi()
{
    return RequestFileViaUi(UM_OPENSTAGE);
}

int LoadReplayViaUi()
{
    return RequestFileViaUi(UM_OPENREPLAY);
}

// The order fixes the phase numbers used below: 0 fade in, 1 menu, 2 slots, 3 fade out.
cTitleScene::cTitleScene() : cMenuScene(3)
{
    m_vPhases = {static_cast<PhaseHandler>(&cTitleScene::RunFadeInPhase),
                 static_cast<PhaseHandler>(&cTitleScene::TitleMenuPhase),
                 static_cast<PhaseHandler>(&cTitleScene::ContinueSlotPhase),
                 static_cast<PhaseHandler>(&cTitleScene::RunFadeOutPhase)};
}

cTitleScene::~cTitleScene()
{
    ReleaseSceneSurfaces(kTitleSurfaces, 4);
}

void cTitleScene::Enter()
{
    RequestSceneMusic(0);
    LoadSceneSurfaces(kTitleSurfaces, 4);
    MenuCursor.ResetMenuCursor();
    m_vItems = BuildTitleItems();
    // The cursor starts on the item last chosen, found by its value in the item list.
    MenuCursor.Current().row = TitleStartRow(m_vItems, SceneManager.TitleChoice);
    if (g_System.m_bTitleMenuPicture) TitleMenuX = 288 - SystemSurfaces[kGameModeSurface].nWidth / 2;
    DrawMenuPanel();
    m_nPhaseStep = 0;
}

void cTitleScene::DrawMenuPanel()
{
    const int32_t nItems = static_cast<int32_t>(m_vItems.size());
    int32_t nWidth = 0;
    if (g_System.m_bTitleMenuPicture) {
        nWidth = SystemSurfaces[kGameModeSurface].nWidth + 32;
    } else {
        int32_t nChars = 0;
        for (int32_t item : m_vItems)
            nChars = std::max(nChars, CountChars(CheckedAt(g_System.m_vTitleMenu, item).m_strText.c_str()));
        // Text mode sizes the panel to the longest item at 32 pixels a character; 4 characters
        // give 162 pixels, and 7 items give a height of 226.
        nWidth = 32 * nChars + 34;
    }
    const int32_t nHeight = 32 * nItems + 2;
    // If the picture cannot be made, no panel is drawn here.
    if (!MakeScenePicture(nWidth, nHeight, 1)) return;
    DDSURFACEDATA* lpPanel = &ScenePictures[0];
    if (g_System.m_bTitleMenuPicture) {
        DDFillSurface(lpPanel, 0);
        for (int32_t i = 0; i < nItems; ++i)
            DDBlt(lpPanel, 32, 32 * i, SystemSurfaces[kGameModeSurface].nWidth, 32, &SystemSurfaces[kGameModeSurface], 0,
                  32 * m_vItems[static_cast<size_t>(i)], 0);
    } else {
        DDBltFramed(lpPanel, 1, 1, nWidth - 2, nHeight - 2, &SystemSurfaces[kWindowSurface], 1, 240);
        for (int32_t i = 0; i < nItems; ++i)
            FontDraw(&FontTable[2], lpPanel, 32, 32 * i,
                     CheckedAt(g_System.m_vTitleMenu, m_vItems[static_cast<size_t>(i)]).m_strText.c_str());
    }
}

void cTitleScene::DrawTitleFrame()
{
    DDBlt(&BackBuffer, 0, 0, 640, 480, &SystemSurfaces[kTitleSurface], 0, 0, 0);
    if (!ScenePictures.empty()) {
        DDSURFACEDATA& panel = ScenePictures[0];
        // A lost surface is redrawn before it is shown; the list is checked again before use.
        if (panel.bLost) {
            DrawMenuPanel();
        }
        if (!ScenePictures.empty()) {
            ScenePictures[0].bLost = 0;
            DDBlt(&BackBuffer, TitleMenuX, TitleMenuY, ScenePictures[0].nWidth, ScenePictures[0].nHeight,
                  &ScenePictures[0], 0, 0, 1);
        }
    }
    CyclePalette();
}

void cTitleScene::TitleMenuPhase()
{
    cKeyInput& input = CheckedAt(InputStates, 0);
    const int32_t nItems = static_cast<int32_t>(m_vItems.size());
    MenuCursor.MoveGridCursor(input, TitleMenuX, TitleMenuY, 0, 32, 1, nItems);
    PlayCursorSound(input, 2, SoundTable, 0);
    // Button bit 1 confirms here; in the slot list bit 2 cancels.
    const bool bConfirm = (input.m_wButton & 1) != 0;
    // The choice is the item value at the cursor row, not the row itself.
    const int32_t nChoice = bConfirm ? CheckedAt(m_vItems, MenuCursor.Current().row) : 0;
    // A choice whose scene cannot be made is refused, and the title stays.
    const bool bRefused = bConfirm && !TitleChoiceAvailable(nChoice);
    if (bRefused) RefuseTitleChoice(nChoice, TitleChoiceScene(nChoice));
    if (!bConfirm || bRefused) {
        DrawTitleFrame();
        DDBlt(&BackBuffer, MenuCursor.Current().x, MenuCursor.Current().y, 32, 32, &SystemSurfaces[kAccessorySurface], 0, 0, 1);
        return;
    }
    PlayMenuSound(1);
    // Set before the switch; the next Enter puts the cursor back on this item.
    SceneManager.TitleChoice = nChoice;
    switch (SceneManager.TitleChoice) {
    case kNewStory:
        SceneManager.GameMode = 0;
        SceneManager.ModeHasRanking = RankingSwitchOf(0);
        g_SaveData.ResetProgress();
        SceneManager.RequestedScene = kSceneWorldMap;
        m_nPhase = 3;
        break;
    case kContinue:
        SceneManager.GameMode = 0;
        SceneManager.ModeHasRanking = RankingSwitchOf(0);
        // Saved here and restored by the cancel in the slot list.
        MenuCursor.PushMenuCursor(0);
        m_nPhase = 2;
        m_nPhaseStep = 0;
        break;
    case kChallenge:
        SceneManager.GameMode = 1;
        SceneManager.ModeHasRanking = RankingSwitchOf(1);
        // With no challenge save, the progress is reset and validated instead.
        if (!LoadChallengeSave()) {
            g_SaveData.Reset();
            g_SaveData.ValidateSaveData();
        }
        SceneManager.RequestedScene = kSceneChallengeSelect;
        m_nPhase = 3;
        break;
    case kFreePlay:
        SceneManager.GameMode = 2;
        SceneManager.ModeHasRanking = RankingSwitchOf(2);
        // A cancelled dialog leaves the phase unchanged, so the menu stays.
        if (OpenStageFileViaUi()) {
            if (!HasSceneFactory(kSceneStagePlay)) {
                // The stage is loaded, but no stage-play scene is registered to play it.
                RefuseTitleChoice(nChoice, kSceneStagePlay);
                // The stage has already been loaded when this refusal comes.
                break;
            }
            SetStageOutcomeHandler(FreePlayStageEnded);
            SceneManager.RequestedScene = kSceneStagePlay;
            m_nPhase = 3;
        }
        break;
    case kReplay:
        SceneManager.GameMode = 3;
        // Reads the ranking switch of mode 3 directly, as RankingSwitchOf(3) would.
        SceneManager.ModeHasRanking = CheckedAt(g_System.m_vRanking, 3).m_bEnabled;
        if (LoadReplayViaUi()) {
            SetStageOutcomeHandler(ReplayPlaybackEnded);
            SceneManager.RequestedScene = kSceneStagePlay;
            m_nPhase = 3;
        }
        break;
    case kOptions:
        SceneManager.RequestedScene = kSceneOptions;
        m_nPhase = 3;
        break;
    case kExit:
        // The phase stays unchanged; the window closes once the main window handles the message.
        PostMessage(hMainWnd.load(), WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void cTitleScene::ContinueSlotPhase()
{
    cKeyInput& input = CheckedAt(InputStates, 0);
    // Step 0 runs once on each entry: it clears the cursor and the top row and reloads
    // kStorySlotCount slots.
    if (m_nPhaseStep == 0) {
        MenuCursor.Current() = MENUCURSOR{};
        m_nSlotTop = 0;
        m_nPhaseStep = 1;
        SaveSlots.resize(kStorySlotCount);
        LoadSaveSlotList(SaveSlots);
    }
    const int32_t nSlots = static_cast<int32_t>(SaveSlots.size());
    // At most 10 rows are shown; 3 slots give 3 rows.
    m_nSlotRows = std::min(nSlots, 10);
    MenuCursor.MoveListCursor(input, 1, m_nSlotTop, kSlotY, 16, kSlotX, m_nSlotRows, nSlots, 1);
    PlayCursorSound(input, 3, SoundTable, 0);
    if (input.m_wButton & 1) {
        const int32_t nRow = MenuCursor.Current().row;
        // A slot that is empty, or whose file can no longer be read, is refused.
        if (!CheckedAt(SaveSlots, nRow).bValid || !LoadStorySlot(nRow)) {
            CheckedAt(SaveSlots, nRow).bValid = 0;
            PlayMenuSound(3);
            return;
        }
        PlayMenuSound(1);
        SceneManager.RequestedScene = kSceneWorldMap;
        m_nPhase = 3;
    } else if (input.m_wButton & 2) {
        PlayMenuSound(2);
        MenuCursor.PopMenuCursor(1);
        m_nPhase = 1;
        // Step 0 makes the next entry reload the slot list.
        m_nPhaseStep = 0;
    } else {
        // The list is drawn only in frames without confirm or cancel.
        DDBlt(&BackBuffer, 0, 0, 640, 480, &SystemSurfaces[kTitleSurface], 0, 0, 0);
        CyclePalette();
        DrawSaveSlotList(&BackBuffer, kSlotX, kSlotY, SaveSlots, m_nSlotTop, m_nSlotRows);
        DDBlt(&BackBuffer, MenuCursor.Current().x, MenuCursor.Current().y, 16, 16, &SystemSurfaces[kAccessorySurface], 64, 0, 1);
    }
}

void cTitleScene::FadeIn()
{
    // In 8-bit colour the panel is redrawn on every fade-in frame.
    if (nBpp == 8) DrawMenuPanel();
    DrawTitleFrame();
    if (SceneFadeInStep()) m_nPhase = 1;
}

void cTitleScene::FadeOut()
{
    // Nothing else happens until the fade has finished.
    if (!SceneFadeOutStep()) return;
    DDFillSurface(&BackBuffer, 16);
    MenuCursor.ResetMenuCursor();
    SceneManager.PreviousScene = kSceneTitle;
    // The requested scene becomes current only after the title has been recorded as the previous
    // scene.
    SceneManager.CurrentScene = SceneManager.RequestedScene;
}
