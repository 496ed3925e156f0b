// The stage-play scene's states around play: entry, fade-in, the start banners, the pause menu,
// the results, the retry prompt after a lost life, the game-over banner and the fade-out.
#include <cstring>

#include "core/CheckedAccess.h"
#include "core/MainWindow.h"
#include "core/MessageBox.h"
#include "core/Text.h"
#include "core/Thread.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "media/graphics/BitmapTable.h"
#include "media/graphics/DDBlitEffects.h"
#include "media/graphics/DDBlt.h"
#include "media/graphics/DDFill.h"
#include "media/graphics/GraphicsState.h"
#include "media/input/KeyInput.h"
#include "media/text/Font.h"
#include "objects/GraphicSource.h"
#include "platform/win/WinKeyboard.h"
#include "platform/win/WinMessage.h"
#include "records/RankingDraw.h"
#include "records/SaveData.h"
#include "shell/MenuCursor.h"
#include "shell/SceneFade.h"
#include "shell/SceneManager.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellGlobals.h"
#include "stage/PlayState.h"
#include "stage/Player.h"
#include "stage/ReplayKeys.h"
#include "stage/ScreenEffectDraw.h"
#include "stage/StageBitmaps.h"
#include "stage/StageOutcome.h"
#include "stage/StageResources.h"
#include "stage/StageSounds.h"
#include "stage/StageStart.h"

namespace {

// The banner counters are tested before their increment, so each start banner shows for 79 calls.
constexpr int32_t kBannerFrames = 79;
// The banner count at which the results take a key, or end by themselves when skipped. At 4 per
// call this is 50 calls.
constexpr int32_t kResultsKeyFrame = 200;

void PostClose()
{
    // PostMessage only queues WM_CLOSE, so callers still return and set their own state
    // afterwards.
    PostMessage(hMainWnd.load(), WM_CLOSE, 0, 0);
}

cKeyInput& PlayerOneInput()
{
    return CheckedAt(InputStates, 0);
}

// Menus of the stage take a button on the frame it is pressed and let held directions repeat.
void PrepareMenuInput(cKeyInput& input)
{
    input.LatchButtons(0);
    input.ApplyAutoRepeat();
}

void DrawMenuCursor()
{
    // The 16-by-16 cursor sprite from the accessory sheet, drawn at the cursor's current position.
    DDBlt(&BackBuffer, MenuCursor.Current().x, MenuCursor.Current().y, 16, 16,
          &SystemSurfaces[kAccessorySurface], 64, 0, 1);
}

// Whether the pause menu offers a retry in this game mode.
bool PauseOffersRetry()
{
    // Mode 0 needs its setting and the current stage's clear flag. Mode 1 needs its setting and a
    // cleared record, where stage 1 is slot 0. Mode 2 always offers retry, and other modes never
    // do.
    switch (SceneManager.GameMode) {
    case 0:
        return g_System.m_bStoryPauseRetry != 0 &&
               CheckedAt(g_SaveData.ClearFlags, g_SaveData.nStage) != 0;
    case 1:
        return g_System.m_bChallengePauseRetry != 0 &&
               CheckedAt(g_SaveData.ChallengeRecords, g_SaveData.nStage - 1).bCleared != 0;
    case 2:
        return true;
    default:
        return false;
    }
}

}  // namespace

void cPlayState::Enter()
{
    // Five ranking places and values, zeroed for this attempt's results.
    m_vRankPlace.assign(5, 0);
    m_vRankValue.assign(5, 0);
    SelectGraphicTables();
    // The eight background layers take the stage's own pictures; a colour-filled or missing layer
    // loads nothing.
    for (int32_t i = 0; i < kBackgroundSurfaceCount; ++i) {
        BITMAPFILEENTRY& entry = BitmapFileTable[kBackgroundSurface + i];
        // The name is cleared first, so a slot past the stage's backgrounds or a colour-filled one
        // loads no file left from before.
        entry.szFileName[0] = 0;
        if (static_cast<size_t>(i) >= g_Stage.m_vBackground.size()) continue;
        const cEdStageBackground& background = g_Stage.m_vBackground[static_cast<size_t>(i)];
        if (background.m_bColorFill != 0) continue;
        // strncpy leaves a name that fills the buffer unterminated, hence the explicit terminator.
        std::strncpy(entry.szFileName, background.m_strFile.c_str(), sizeof(entry.szFileName) - 1);
        entry.szFileName[sizeof(entry.szFileName) - 1] = 0;
        // DirectDraw keeps a picture larger than the screen in system memory (Direct3D leaves
        // the entry as it is).
        if (entry.szFileName[0] != 0)
            DDBitmapExceedsSize(&entry.nDDMemoryType, entry.szFileName, 640, 480);
    }
    // On failure the setup is marked failed, the lack of memory is reported and the rest of entry
    // is skipped.
    if (!CreateScreenEffectSurfaces()) {
        m_bSetupFailed = 1;
        ReportOutOfMemory();
        return;
    }
    // Coming from stage play itself, as FadeOut records in PreviousScene, counts as a restart.
    const bool bRestart = SceneManager.PreviousScene == kSceneStagePlay;
    if (!bRestart) {
        // A first entry loads every stage bitmap, builds the sheets and takes a life unless a
        // replay is playing back.
        if (!DDLoadBitmapTable(SystemSurfaces, StageFullBitmapIds.data(), StageFullBitmapCount)) {
            m_bSetupFailed = 1;
            PostClose();
            return;
        }
        BuildShotSheets();
        LoadStageCharaBitmaps();
        LoadStageSwords();
        LoadStageEffects();
        ResetPlayCounters();
        // The life of a played-back attempt was taken when it was recorded.
        if (!ReplayPlaybackOn()) UseLife(g_SaveData);
    } else if (!DDLoadBitmapTable(SystemSurfaces, StageRestartBitmapIds.data(), kBackgroundSurfaceCount)) {
        m_bSetupFailed = 1;
        PostClose();
        return;
    }
    // The program began to close during the loads: the stage is not set up, and never drawn.
    if (cThread::StopRequested()) {
        m_bSetupFailed = 1;
        return;
    }
    // SetStage is told whether this entry is a restart.
    SetStage(bRestart ? 1 : 0, 1);
    MenuCursor.ResetMenuCursor();
    m_nPhaseStep = 0;
}

void cPlayState::FadeIn()
{
    DrawStageFrame(0, 1, 0, 1);
    // The stage is drawn under the fade on each call, and phase 1 follows once the fade-in
    // completes.
    if (SceneFadeInStep()) m_nPhase = 1;
}

void cPlayState::ShowStartBanner()
{
    DrawStageFrame(0, 1, 0, 1);
    // The editor's test play of a stage goes straight into play.
    if (!(bTestPlay.load() != 0 && bDirectStage.load() != 0)) {
        if (ReplayPlaybackOn()) {
            if (m_nBannerCount++ < kBannerFrames) {
                DDBlt(&BackBuffer, 256, 224, 128, 32, &SystemSurfaces[kWordSurface], 0, 32, 1);
                return;
            }
        } else {
            // The part banner shows the part number as one digit to the right of the word.
            if (g_Stage.m_bStageNoBanner != 0 && m_nBannerCount++ < kBannerFrames) {
                DDBlt(&BackBuffer, 256, 224, 128, 32, &SystemSurfaces[kWordSurface], 0, 0, 1);
                DDDrawNumber(&BackBuffer, 384, 224, 32, 32, &SystemSurfaces[kWordSurface], 0, 128, 1,
                             g_SaveData.nPart, 1, 0);
                return;
            }
            // The start banner has its own counter, so it can follow the part banner for another
            // 79 calls.
            if (g_Stage.m_bStartBanner != 0 && m_nBannerCount2++ < kBannerFrames) {
                DDBlt(&BackBuffer, 280, 224, 80, 32, &SystemSurfaces[kWordSurface], 160, 0, 1);
                return;
            }
        }
    }
    // Play begins with the hero's pattern 2 when flying, and 0 otherwise.
    if (!Player.empty()) Player[0].m_Anime.SetPattern(Player[0].m_bFlying != 0 ? 2 : 0, 1);
    m_nBannerCount = 0;
    m_nPhase = 2;
}

int32_t cPlayState::CheckPauseKey()
{
    // Pausing saves the phase and step to return to; the caller then switches to phase 3.
    if (!KeyIsDown(VK_SPACE)) return 0;
    PlaySystemSound(4);
    m_nSavedPhase = m_nPhase;
    m_nSavedPhaseStep = m_nPhaseStep;
    return 1;
}

void cPlayState::PauseMenu()
{
    // When a replay hotkey was handled, this call does nothing more.
    if (PollReplayHotkeys()) return;
    const bool bRetry = PauseOffersRetry();
    if (m_nPhaseStep == 0) {
        MenuCursor.ResetMenuCursor();
        // The cursor starts on row 1, the item that resumes play.
        MenuCursor.Current().row = 1;
        m_nPhaseStep = 1;
    } else if (m_nPhaseStep != 1) {
        return;
    }
    cKeyInput& input = PlayerOneInput();
    PrepareMenuInput(input);
    // Row 0 quits, row 1 resumes, and row 2 retries; row 2 exists only when PauseOffersRetry
    // allows it.
    const int32_t nRows = bRetry ? 3 : 2;
    // Measured over three texts whatever is shown, so the menu does not jump between forms.
    const int32_t x = g_System.CenterTextColumn(320, 19, 3, 1);
    MenuCursor.MoveGridCursor(input, x, 272, 0, 16, 1, nRows);
    PlayCursorSound(input, 2, SoundTable, 0);
    const int32_t nItem = MenuCursor.Current().row;
    if ((input.m_wButton & 1) != 0) {
        PlaySystemSound(1);
        if (nItem == 0) {
            m_nPhase = 7;
            // When retry is offered on a direct stage, quitting closes the program. Otherwise the
            // starter's handler names the next scene and phase 7 follows.
            if (bRetry && bDirectStage.load() != 0) {
                PostClose();
            } else {
                SceneManager.RequestedScene = ReportStageOutcome(*this, kStageQuit);
                MenuCursor.Current().row = SceneManager.TitleChoice;
                m_nPhaseStep = 0;
            }
        } else if (nItem == 1) {
            m_bHoldButtons = 1;
            m_nPhase = m_nSavedPhase;
            m_nPhaseStep = m_nSavedPhaseStep;
        } else {
            m_bHoldButtons = 1;
            // Retry restores the save data's retry point before the stage is set up again at phase
            // 1.
            g_SaveData.RestoreRetryPoint(1, SceneManager.GameMode, bDirectStage.load());
            SetStage(1, 0);
            m_nPhaseStep = 0;
            m_nPhase = 1;
        }
        return;
    }
    if ((input.m_wButton & 2) != 0) {
        PlaySystemSound(2);
        m_bHoldButtons = 1;
        m_nPhase = m_nSavedPhase;
        // Cancelling resumes play. The saved step returns only when retry is offered; otherwise
        // the step restarts at 0.
        m_nPhaseStep = bRetry ? m_nSavedPhaseStep : 0;
        return;
    }
    DrawStageFrame(0, 1, 0, 1);
    DrawTextList(g_System.m_vText, &BackBuffer, x, 272, 19, nRows, 1);
    DrawMenuCursor();
}

void cPlayState::StageEndResults()
{
    // Skipped results take no keys and end by themselves once the count reaches kResultsKeyFrame.
    const bool bAutomatic = g_Stage.m_bSkipResults != 0;
    const int32_t nEntryMode = OptionData.nRankingEntryMode;
    if (!bAutomatic) {
        if (CheckPauseKey()) {
            m_nPhaseStep = 0;
            m_nPhase = 3;
            return;
        }
        PollReplayHotkeys();
        // In entry modes 0 and 1, F3 opens ranking entry at any time. Modes 2 and 3 enter it on
        // leaving with a new ranking.
        if ((nEntryMode == 0 || nEntryMode == 1) && KeyIsDown(VK_F3)) EnterRanking();
    }
    if (m_nPhaseStep == 0) {
        m_nBannerCount = 0;
        m_nPhaseStep = 1;
    } else if (m_nPhaseStep != 1) {
        return;
    }
    cKeyInput& input = PlayerOneInput();
    PrepareMenuInput(input);
    bool bLeave = bAutomatic && m_nBannerCount >= kResultsKeyFrame;
    if (!bAutomatic && (input.m_wButton & 1) != 0 && m_nBannerCount >= kResultsKeyFrame) {
        if (m_bNewRanking != 0 && (nEntryMode == 2 || nEntryMode == 3))
            EnterRanking();
        else
            PlaySystemSound(1);
        bLeave = true;
    }
    if (bLeave) {
        // The player is carried over, and that call names the next scene.
        SceneManager.RequestedScene = CarryOverPlayer();
        m_nBannerCount = 0;
        m_nPhaseStep = 0;
        m_nPhase = 7;
        return;
    }
    bool bRanked = false;
    for (int32_t nPlace : m_vRankPlace)
        if (nPlace != -1) bRanked = true;
    if (bAutomatic || m_bRankingEntered != 0) {
        DrawStageFrame(0, 1, 0, 1);
    } else if (bRanked && (nEntryMode == 0 || nEntryMode == 1)) {
        DrawStageFrame(0, 1, 0, 0);
        const char* lpHint = CheckedAt(g_System.m_vText, 27).c_str();
        FontDraw(&FontTable[1], &BackBuffer, 320 - 8 * CountChars(lpHint), 456, lpHint);
    } else {
        DrawStageFrame(0, 1, 0, 1);
    }
    if (g_Stage.m_bClearBanner != 0) {
        const int32_t nOld = m_nBannerCount;
        // The clear banner is revealed in stripes while the old count is below 96, over 24 calls
        // ending at 96 - 96 = 0, then drawn whole. The count keeps rising toward kResultsKeyFrame.
        m_nBannerCount += 4;
        if (nOld < 96)
            DDBltStripe(&BackBuffer, 256, 192, 128, 32, 4, 96 - m_nBannerCount,
                        &SystemSurfaces[kWordSurface], 0, 64, 1, 0);
        else
            DDBlt(&BackBuffer, 256, 192, 128, 32, &SystemSurfaces[kWordSurface], 0, 64, 1);
    } else {
        // Without a clear banner, the results accept a key from the next call.
        m_nBannerCount = kResultsKeyFrame;
    }
    // The result panel appears once the key frame is reached, only in modes that keep rankings.
    if (m_nBannerCount >= kResultsKeyFrame && SceneManager.ModeHasRanking != 0 && !bAutomatic)
        DrawResultPanel(&BackBuffer, 336, 224, m_vRankPlace);
}

void cPlayState::RetryPrompt()
{
    if (PollReplayHotkeys()) return;
    if (m_nPhaseStep == 0) {
        // The cursor starts on row 0, retry.
        MenuCursor.Current().row = 0;
        m_nPhaseStep = 1;
    } else if (m_nPhaseStep != 1) {
        return;
    }
    cKeyInput& input = PlayerOneInput();
    PrepareMenuInput(input);
    const int32_t x = g_System.CenterTextColumn(320, 22, 2, 1);
    MenuCursor.MoveGridCursor(input, x, 272, 0, 16, 1, 2);
    PlayCursorSound(input, 2, SoundTable, 0);
    if ((input.m_wButton & 1) != 0) {
        PlaySystemSound(1);
        if (MenuCursor.Current().row == 0) {
            SetStage(1, 0);
            m_nPhase = 1;
        } else {
            // Giving up reports kStageGivenUp, and the starter's answer becomes the requested
            // scene.
            SceneManager.RequestedScene = ReportStageOutcome(*this, kStageGivenUp);
            MenuCursor.Current().row = SceneManager.TitleChoice;
            m_nPhaseStep = 0;
            m_nPhase = 7;
        }
        return;
    }
    DrawStageFrame(0, 1, 0, 1);
    DrawTextList(g_System.m_vText, &BackBuffer, x, 272, 22, 2, 1);
    DrawMenuCursor();
}

void cPlayState::WaitKeyBanner()
{
    // The game-over banner can still be paused.
    if (CheckPauseKey()) {
        m_nPhaseStep = 0;
        m_nPhase = 3;
        return;
    }
    if (PollReplayHotkeys()) return;
    cKeyInput& input = PlayerOneInput();
    PrepareMenuInput(input);
    if ((input.m_wButton & 1) != 0) {
        PlaySystemSound(1);
        m_nPhase = 7;
        // A press reports game over to the starter, whose answer becomes the requested scene.
        SceneManager.RequestedScene = ReportStageOutcome(*this, kStageGameOver);
        return;
    }
    DrawStageFrame(0, 1, 0, 1);
    if (g_Stage.m_bWaitBanner != 0)
        DDBlt(&BackBuffer, 248, 224, 144, 32, &SystemSurfaces[kWordSurface], 0, 96, 1);
}

void cPlayState::FadeOut()
{
    DrawStageFrame(0, 1, 0, 1);
    if (!SceneFadeOutStep()) return;
    // Once the fade-out completes, the back buffer is cleared before the scene switches.
    DDFillSurface(&BackBuffer, 16);
    // Free play without a chain of parts plays the stage file again from its start.
    if (SceneManager.TitleChoice == 3 && g_SaveData.bPartChain == 0) {
        const std::string strPath = g_Stage.m_strFilePath;
        // A stage file that fails to start closes the program.
        if (!StartFromStageFile(strPath.c_str(), 0)) PostClose();
    }
    SceneManager.FrameRate = 60;
    // The requested scene becomes current. PreviousScene is marked as stage play, which Enter
    // reads to detect a restart, and phase -1 ends this scene's phases.
    SceneManager.CurrentScene = SceneManager.RequestedScene;
    SceneManager.PreviousScene = kSceneStagePlay;
    m_nPhase = -1;
}
