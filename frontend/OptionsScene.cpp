/*
 * Runs the options screen: the option items drawn into one off-screen picture, a value editor for
 * the palette pattern, the music switch, the volume and the ranking entry mode, a name entry
 * handed to the main window, and a back item. Palette and volume changes take effect while they
 * are edited and are undone by cancel; the music switch takes effect in FadeOut, which also writes
 * the options file and hands over to the title. The picture is redrawn only when a value changes
 * or its surface is lost, and ShowScreen copies it to the back buffer on each frame.
 */
#include "frontend/OptionsScene.h"

#include "core/CheckedAccess.h"
#include "core/MainWindow.h"
#include "core/Text.h"
#include "data/EdSystem.h"
#include "media/graphics/DDBlt.h"
#include "media/graphics/DDFill.h"
#include "media/graphics/GraphicsState.h"
#include "media/text/Font.h"
#include "platform/win/WinMessage.h"
#include "records/SaveData.h"
#include "shell/MainWindowProc.h"
#include "shell/MenuCursor.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellGlobals.h"

namespace {

// Loaded in Enter and released by the destructor, both with the count 2.
constexpr int32_t kOptionSurfaces[] = {kAccessorySurface, kWindowSurface};

}  // namespace

void ApplyOptionVolume(int32_t nLevel)
{
    // The same volume goes to every sound in SoundTable.
    const int32_t nVolume = VolumeOfLevel(nLevel);
    for (DSSOUNDDATA& sound : SoundTable) DS_SetVolume(sound, 0, nVolume, 0);
}

cOptionsScene::cOptionsScene() : cMenuScene(3)
{
    // OptionsPhase switches to the fade-out by its index, 2.
    m_vPhases = {static_cast<PhaseHandler>(&cOptionsScene::RunFadeInPhase),
                 static_cast<PhaseHandler>(&cOptionsScene::OptionsPhase),
                 static_cast<PhaseHandler>(&cOptionsScene::RunFadeOutPhase)};
}

cOptionsScene::~cOptionsScene()
{
    ReleaseSceneSurfaces(kOptionSurfaces, 2);
}

void cOptionsScene::Enter()
{
    RequestSceneMusic(3);
    LoadSceneSurfaces(kOptionSurfaces, 2);
    MenuCursor.ResetMenuCursor();
    m_vItems = BuildOptionItems();
    // The picture is drawn once here; without a picture, DrawScreen and ShowScreen do nothing.
    if (MakeScenePicture(640, 480, 0)) DrawScreen();
    m_nPhaseStep = 0;
}

void cOptionsScene::DrawScreen()
{
    if (ScenePictures.empty()) return;
    DDSURFACEDATA* lpScreen = &ScenePictures[0];
    FontDrawWindow(&FontTable[2], lpScreen, 1, 1, 638, 478);
    const std::string& heading = CheckedAt(g_System.m_vTitleMenu, 5).m_strText;
    // x is 320 less 16 per character: a 4-character heading starts at 256.
    FontDraw(&FontTable[2], lpScreen, 320 - 16 * CountChars(heading.c_str()), 32, heading.c_str());
    for (size_t i = 0; i < m_vItems.size(); ++i) {
        const int32_t y = 96 + 16 * static_cast<int32_t>(i);
        const int32_t nKind = m_vItems[i];
        FontDraw(&FontTable[1], lpScreen, 64, y, CheckedAt(g_System.m_vOptionMenu, nKind).m_strText.c_str());
        // The switch follows the option index, not the row: each value sits at x = 208 beside its
        // label at x = 64, and kinds 5 and up show no value.
        switch (nKind) {
        case 0: FontPrintf(&FontTable[1], lpScreen, 208, y, "%d", OptionData.nPalettePattern); break;
        case 1: FontDraw(&FontTable[1], lpScreen, 208, y, OptionData.bBgm ? "ON" : "OFF"); break;
        case 2: FontPrintf(&FontTable[1], lpScreen, 208, y, "%d", OptionData.nVolume); break;
        case 3:
            FontDraw(&FontTable[1], lpScreen, 208, y,
                     CheckedAt(g_System.m_vRankingModeName, OptionData.nRankingEntryMode).c_str());
            break;
        case 4: FontDraw(&FontTable[1], lpScreen, 208, y, OptionData.strPlayerName.c_str()); break;
        default: break;
        }
    }
}

void cOptionsScene::ShowScreen()
{
    if (ScenePictures.empty()) return;
    // A surface flagged lost is drawn again before it is copied, and the flag is cleared.
    if (ScenePictures[0].bLost) {
        DrawScreen();
        ScenePictures[0].bLost = 0;
    }
    DDBlt(&BackBuffer, 0, 0, 640, 480, &ScenePictures[0], 0, 0, 0);
    CyclePalette();
}

void cOptionsScene::ApplyValue()
{
    // Only the palette and the volume apply while they are edited; the music switch waits for
    // FadeOut and the ranking mode is only stored.
    if (m_nKind == 0) LoadHbtPalette(OptionData.nPalettePattern);
    else if (m_nKind == 2) ApplyOptionVolume(OptionData.nVolume);
}

void cOptionsScene::OptionsPhase()
{
    cKeyInput& input = CheckedAt(InputStates, 0);
    if (m_nPhaseStep == 0) {
        MenuCursor.Current() = MENUCURSOR{};
        m_nPhaseStep = 1;
    }
    if (m_nPhaseStep == 1) {
        MenuCursor.MoveGridCursor(input, 48, 96, 0, 16, 1, static_cast<int32_t>(m_vItems.size()));
        PlayCursorSound(input, 2, SoundTable, 0);
        if (input.m_wButton & 1) {
            PlayMenuSound(1);
            m_nKind = CheckedAt(m_vItems, MenuCursor.Current().row);
            // Kinds 0 to 3 are edited in place through m_lpValue, with ranges 0 to 23, 0 to 1, 0
            // to 10 and 0 to 3. The value before editing is kept for cancel, and the push keeps
            // the item cursor for the marker and the pop.
            if (m_nKind >= 0 && m_nKind <= 3) {
                static const int32_t kMax[4] = {23, 1, 10, 3};
                int32_t* lpValues[4] = {&OptionData.nPalettePattern, &OptionData.bBgm, &OptionData.nVolume,
                                        &OptionData.nRankingEntryMode};
                m_lpValue = lpValues[m_nKind];
                m_nMin = 0;
                m_nMax = kMax[m_nKind];
                m_nValueBefore = *m_lpValue;
                MenuCursor.PushMenuCursor(0);
                m_nPhaseStep = 2;
            } else if (m_nKind == 4) {
                // Hands the name entry to the main window with NameEntryDone, then redraws the
                // picture and the cursor so the current name shows.
                SendRequestAndWait(UM_NAMEENTRY, 0, NameEntryDone);
                DrawScreen();
                ShowScreen();
                DDBlt(&BackBuffer, MenuCursor.Current().x, MenuCursor.Current().y, 16, 16, &SystemSurfaces[kAccessorySurface], 64,
                      0, 1);
            } else if (m_nKind == 5) {
                // The back item and cancel both ask for the title and jump to the fade-out phase.
                SceneManager.RequestedScene = kSceneTitle;
                m_nPhaseStep = 0;
                m_nPhase = 2;
            }
        } else if (input.m_wButton & 2) {
            PlayMenuSound(2);
            SceneManager.RequestedScene = kSceneTitle;
            m_nPhaseStep = 0;
            m_nPhase = 2;
        } else {
            ShowScreen();
            DDBlt(&BackBuffer, MenuCursor.Current().x, MenuCursor.Current().y, 16, 16, &SystemSurfaces[kAccessorySurface], 64, 0,
                  1);
        }
        return;
    }
    if (m_nPhaseStep != 2 || m_lpValue == nullptr) return;
    // Up and down wrap around the range: volume 10 up gives 0, and 0 down gives 10. Each change is
    // applied and redrawn at once.
    if (input.m_wDirection & kDirUp) {
        if (++*m_lpValue > m_nMax) *m_lpValue = m_nMin;
        ApplyValue();
        DrawScreen();
    } else if (input.m_wDirection & kDirDown) {
        if (--*m_lpValue < m_nMin) *m_lpValue = m_nMax;
        ApplyValue();
        DrawScreen();
    }
    PlayCursorSound(input, 2, SoundTable, 0);
    if (input.m_wButton & 1) {
        PlayMenuSound(1);
        MenuCursor.PopMenuCursor(1);
        m_nPhaseStep = 1;
    } else if (input.m_wButton & 2) {
        PlayMenuSound(2);
        *m_lpValue = m_nValueBefore;
        ApplyValue();
        MenuCursor.PopMenuCursor(1);
        m_nPhaseStep = 1;
        DrawScreen();
    } else {
        ShowScreen();
        const MENUCURSOR* lpItem = MenuCursor.Previous();
        // The item row keeps the marker cell at (80, 0), and the active cursor sits at x = 192,
        // just left of the value column.
        if (lpItem != nullptr) {
            DDBlt(&BackBuffer, lpItem->x, lpItem->y, 16, 16, &SystemSurfaces[kAccessorySurface], 80, 0, 1);
            DDBlt(&BackBuffer, 192, lpItem->y, 16, 16, &SystemSurfaces[kAccessorySurface], 64, 0, 1);
        }
    }
}

void cOptionsScene::FadeIn()
{
    // At 8 bits per pixel the picture is drawn again on each fade-in frame before it is shown.
    if (nBpp == 8) DrawScreen();
    ShowScreen();
    if (SceneFadeInStep()) m_nPhase = 1;
}

void cOptionsScene::FadeOut()
{
    if (!SceneFadeOutStep()) return;
    DDFillSurface(&BackBuffer, 16);
    // The music player follows the switch: released when switched off, set up again when
    // switched on; either change makes the next scene ask for its music again.
    if (BgmManager.m_bInitialized) {
        if (!OptionData.bBgm) {
            BgmManager.ReleaseBgm();
            SceneManager.LastBgm = 0;
        }
    } else if (OptionData.bBgm) {
        BgmManager.ReleaseBgm();
        BgmManager.InitBgm(1, BgmOggFiles, BgmMidFiles, 5);
        SceneManager.LastBgm = 0;
    }
    // The options still apply to this run when they cannot be kept.
    if (!OptionData.SaveToFile("user_data\\Option.dat"))
        ShowSaveFailedBox("オプションを保存できませんでした！", "Could not save the options.", RecordWriteErrorText());
    // The menu cursor is reset before the requested scene becomes current.
    MenuCursor.ResetMenuCursor();
    SceneManager.PreviousScene = kSceneOptions;
    SceneManager.CurrentScene = SceneManager.RequestedScene;
}
