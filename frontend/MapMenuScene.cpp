/*
 * Runs the map menu as a table of seven phases: fade-in, the item list, three item screens (save
 * to a slot, the auto-save switch, the return-to-title question), a close step and the fade-out.
 * The confirmed item's index, counted from the save phase, picks the phase, so item 0 saves, 1 is
 * the auto-save switch, 2 closes and 3 asks about the title. MapMenuPhase pushes the menu cursor
 * before entering an item's phase and LeaveToMenu pops it, so the list comes back on the same row.
 * Closing and returning write RequestedScene and let FadeOut hand it to the scene manager.
 */
#include "frontend/MapMenuScene.h"

#include <algorithm>

#include "core/CheckedAccess.h"
#include "core/Text.h"
#include "data/EdSystem.h"
#include "frontend/SaveSlotList.h"
#include "media/graphics/DDBlitEffects.h"
#include "media/graphics/DDBlt.h"
#include "media/graphics/DDFill.h"
#include "media/graphics/GraphicsState.h"
#include "media/text/Font.h"
#include "records/NumberFormat.h"
#include "records/SaveData.h"
#include "shell/MainWindowProc.h"
#include "shell/MenuCursor.h"
#include "shell/ShellGlobals.h"

namespace {

// The surfaces loaded on entry and released by the destructor; both calls pass the count 3, which
// must match this array.
constexpr int32_t kMenuSurfaces[] = {kWindowSurface, kSymbolSurface, kAccessorySurface};
constexpr int32_t kMenuX = 264;
constexpr int32_t kMenuY = 192;
constexpr int32_t kTotalY = 260;
constexpr int32_t kSlotX = 152;
constexpr int32_t kSlotY = 160;
constexpr int32_t kSaveQuestionY = 400;
constexpr int32_t kAutoSaveQuestionY = 224;
constexpr int32_t kNoSlotNoticeY = 232;
constexpr int32_t kReturnQuestionY = 224;
// Bits of m_wButton; the latch mask 3 that the constructor gives cMenuScene covers both.
constexpr uint16_t kButtonConfirm = 1;
constexpr uint16_t kButtonCancel = 2;

// Indices into m_vPhases, in the order the constructor lists the handlers. kPhaseSave to
// kPhaseReturn must stay in map menu item order, since MapMenuPhase adds the item index to
// kPhaseSave.
enum MapMenuPhaseId : int32_t {
    kPhaseFadeIn = 0,
    kPhaseMenu = 1,
    kPhaseSave = 2,
    kPhaseAutoSave = 3,
    kPhaseClose = 4,
    kPhaseReturn = 5,
    kPhaseFadeOut = 6,
};

// Draws the active cursor from the 16x16 cell at (64, 0) of the accessory surface; the cell at
// (80, 0) marks a cursor kept behind by a push.
void DrawMenuCursor(const MENUCURSOR& cursor)
{
    DDBlt(&BackBuffer, cursor.x, cursor.y, 16, 16, &SystemSurfaces[kAccessorySurface], 64, 0, 1);
}

// The menu's yes-or-no questions: the system texts nText and nText + 1, centred, at y.
enum class Answer { Asking, Yes, No, Cancelled };

// Left edge that centres the two answer texts on x = 320; AskQuestion moves the cursor on this
// column and DrawQuestion draws the texts on it, so the cursor lines up with the answers.
int32_t QuestionX(int32_t nText)
{
    return g_System.CenterTextColumn(320, nText, 2, 1);
}

// One frame of a question: the cursor moves between the answers; confirm answers with the
// cursor's row (the caller plays its sound), cancel with its own sound. While it asks the caller
// draws its screen and then DrawQuestion.
Answer AskQuestion(cKeyInput& input, int32_t nText, int32_t y)
{
    MenuCursor.MoveGridCursor(input, QuestionX(nText), y, 0, 16, 1, 2);
    PlayCursorSound(input, 2, SoundTable, 0);
    // Row 0 of the cursor answers yes, any other row no; no sound is played here for confirm.
    if (input.m_wButton & kButtonConfirm) return MenuCursor.Current().row == 0 ? Answer::Yes : Answer::No;
    if (input.m_wButton & kButtonCancel) {
        PlayMenuSound(2);
        return Answer::Cancelled;
    }
    return Answer::Asking;
}

void DrawQuestion(int32_t nText, int32_t y)
{
    DrawTextList(g_System.m_vText, &BackBuffer, QuestionX(nText), y, nText, 2, 1);
    DrawMenuCursor(MenuCursor.Current());
}

}  // namespace

// Map menu items as indices into m_vMapMenu, in list order, limited to the first
// SystemMapMenuItems entries. When none is enabled, item 0 stands alone, which opens the save
// screen; with entries 1 and 3 enabled the list is {1, 3}, and confirming row 1 opens the return
// question.
std::vector<int32_t> BuildMapMenuItems()
{
    std::vector<int32_t> items;
    const int32_t nCount = std::min<int32_t>(static_cast<int32_t>(g_System.m_vMapMenu.size()), SystemMapMenuItems);
    for (int32_t j = 0; j < nCount; ++j) {
        if (g_System.m_vMapMenu[static_cast<size_t>(j)].m_bEnabled) items.push_back(j);
    }
    if (items.empty()) items.push_back(0);
    return items;
}

// The latch mask 3 covers confirm and cancel; the handler order must follow MapMenuPhaseId.
cMapMenuScene::cMapMenuScene() : cMenuScene(3)
{
    m_vPhases = {static_cast<PhaseHandler>(&cMapMenuScene::RunFadeInPhase),
                 static_cast<PhaseHandler>(&cMapMenuScene::MapMenuPhase),
                 static_cast<PhaseHandler>(&cMapMenuScene::SaveSlotPhase),
                 static_cast<PhaseHandler>(&cMapMenuScene::AutoSavePhase),
                 static_cast<PhaseHandler>(&cMapMenuScene::CloseMenuPhase),
                 static_cast<PhaseHandler>(&cMapMenuScene::ReturnToTitlePhase),
                 static_cast<PhaseHandler>(&cMapMenuScene::RunFadeOutPhase)};
}

cMapMenuScene::~cMapMenuScene()
{
    ReleaseSceneSurfaces(kMenuSurfaces, 3);
}

void cMapMenuScene::Enter()
{
    // Scene music slot 1; a revisit does not request the same tune again unless the slot's value
    // is 0.
    RequestSceneMusic(1);
    LoadSceneSurfaces(kMenuSurfaces, 3);
    m_vItems = BuildMapMenuItems();
    MenuCursor.ResetMenuCursor();
    // RunFrame sets the phase to the fade-in after Enter returns, so only the step is reset here.
    m_nPhaseStep = 0;
}

void cMapMenuScene::DrawMenuScreen()
{
    DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
    int32_t nChars = 0;
    for (int32_t item : m_vItems)
        nChars = std::max(nChars, CountChars(CheckedAt(g_System.m_vMapMenu, item).m_strText.c_str()));
    const int32_t nItems = static_cast<int32_t>(m_vItems.size());
    // The window is one cell wider than the longest item text and one cell per item tall: a
    // longest text of 4 characters and 3 items give an 80 by 48 frame at (264, 192).
    DDBltFramed(&BackBuffer, kMenuX, kMenuY, 16 * (1 + nChars), 16 * nItems, &SystemSurfaces[kWindowSurface], 1, 240);
    for (int32_t i = 0; i < nItems; ++i)
        FontDraw(&FontTable[1], &BackBuffer, kMenuX + 16, kMenuY + 16 * i,
                 CheckedAt(g_System.m_vMapMenu, m_vItems[static_cast<size_t>(i)]).m_strText.c_str());
    // The total shows only when the project enables it and the high score total is above 0. Its
    // window is sized to the label plus the digits and centred on x = 320: a 5-character label and
    // a 4-digit total give w = 144 and x = 248.
    if (g_System.m_bStoryShowTotalScore != 0 && g_SaveData.nHighScoreTotal > 0) {
        const std::string& label = CheckedAt(g_System.m_vText, 4);
        const int32_t w = 16 * (CountChars(label.c_str()) + CountDigits(g_SaveData.nHighScoreTotal));
        const int32_t x = 320 - w / 2;
        FontDrawWindow(&FontTable[1], &BackBuffer, x, kTotalY, w, 16);
        FontPrintf(&FontTable[1], &BackBuffer, x, kTotalY, "%s%d", label.c_str(), g_SaveData.nHighScoreTotal);
    }
    CyclePalette();
}

void cMapMenuScene::FadeIn()
{
    DrawMenuScreen();
    // The cursor is drawn at the first item directly, since MenuCursor was reset in Enter and has
    // not moved yet.
    DDBlt(&BackBuffer, kMenuX, kMenuY, 16, 16, &SystemSurfaces[kAccessorySurface], 64, 0, 1);
    if (SceneFadeInStep()) m_nPhase = kPhaseMenu;
}

void cMapMenuScene::MapMenuPhase()
{
    cKeyInput& input = CheckedAt(InputStates, 0);
    // The item count is passed as the row count, and the confirmed row then indexes m_vItems
    // through CheckedAt.
    MenuCursor.MoveGridCursor(input, kMenuX, kMenuY, 0, 16, 1, static_cast<int32_t>(m_vItems.size()));
    PlayCursorSound(input, 2, SoundTable, 0);
    if (input.m_wButton & kButtonConfirm) {
        PlayMenuSound(1);
        // Item index plus kPhaseSave picks the item's phase: item 3 gives phase 5, the return
        // question. The push keeps the list cursor for LeaveToMenu's pop.
        m_nPhase = CheckedAt(m_vItems, MenuCursor.Current().row) + kPhaseSave;
        m_nPhaseStep = 0;
        MenuCursor.PushMenuCursor(0);
    } else if (input.m_wButton & kButtonCancel) {
        // Cancel closes the menu as its close item does.
        PlayMenuSound(2);
        m_nPhase = kPhaseClose;
    } else {
        DrawMenuScreen();
        DrawMenuCursor(MenuCursor.Current());
    }
}

// Pops the cursor pushed by MapMenuPhase, so the item list comes back on its row, and resets the
// step so the next item entered starts from its step 0.
void cMapMenuScene::LeaveToMenu()
{
    MenuCursor.PopMenuCursor(1);
    m_nPhaseStep = 0;
    m_nPhase = kPhaseMenu;
}

void cMapMenuScene::SaveSlotPhase()
{
    cKeyInput& input = CheckedAt(InputStates, 0);
    if (m_nPhaseStep == 0) {
        // Step 0 prepares the screen once: the cursor starts on the current slot, the slot list is
        // sized to the story slot count before it is read, and at most ten rows show.
        MenuCursor.Current() = MENUCURSOR{};
        MenuCursor.Current().row = g_SaveData.nCurrentSlot;
        m_nPhaseStep = 1;
        if (SaveSlots.size() != static_cast<size_t>(kStorySlotCount)) SaveSlots.resize(kStorySlotCount);
        LoadSaveSlotList(SaveSlots);
        m_nSlotRows = std::min(static_cast<int32_t>(SaveSlots.size()), 10);
        // No current slot (-1) opens the list on its first slot: the list rule clamps top and row.
        m_nSlotTop = g_SaveData.nCurrentSlot;
    }
    const int32_t nSlots = static_cast<int32_t>(SaveSlots.size());
    if (m_nPhaseStep == 1) {
        MenuCursor.MoveListCursor(input, 1, m_nSlotTop, kSlotY, 16, kSlotX, m_nSlotRows, nSlots, 1);
        PlayCursorSound(input, 3, SoundTable, 0);
        if (input.m_wButton & kButtonConfirm) {
            PlayMenuSound(1);
            MenuCursor.PushMenuCursor(0);
            m_nPhaseStep = 2;
            // The overwrite question starts on its second answer, "no".
            MenuCursor.Current().row = 1;
        } else if (input.m_wButton & kButtonCancel) {
            PlayMenuSound(2);
            LeaveToMenu();
        } else {
            DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
            DrawSaveSlotList(&BackBuffer, kSlotX, kSlotY, SaveSlots, m_nSlotTop, m_nSlotRows);
            DrawMenuCursor(MenuCursor.Current());
        }
        return;
    }
    if (m_nPhaseStep != 2) return;
    const Answer answer = AskQuestion(input, 12, kSaveQuestionY);
    if (answer == Answer::Asking) {
        DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
        DrawSaveSlotList(&BackBuffer, kSlotX, kSlotY, SaveSlots, m_nSlotTop, m_nSlotRows);
        // Previous is the list cursor pushed on confirm; its marker shows which slot the question
        // is about.
        if (const MENUCURSOR* lpList = MenuCursor.Previous())
            DDBlt(&BackBuffer, lpList->x, lpList->y, 16, 16, &SystemSurfaces[kAccessorySurface], 80, 0, 1);
        DrawQuestion(12, kSaveQuestionY);
        return;
    }
    if (answer != Answer::Cancelled) {
        if (answer == Answer::Yes) {
            PlayMenuSound(5);
            const MENUCURSOR* lpList = MenuCursor.Previous();
            // With no pushed cursor, slot 0 is written.
            const int32_t nSlot = lpList != nullptr ? lpList->row : 0;
            const int32_t nBefore = g_SaveData.nCurrentSlot;
            g_SaveData.nCurrentSlot = nSlot;
            // The list shows the slot as saved only once its file is written; a slot that could
            // not be written does not become the current one either.
            if (!SaveStorySlot(nSlot)) g_SaveData.nCurrentSlot = nBefore;
        } else {
            PlayMenuSound(1);
        }
    }
    // Yes, no and cancel all go back to the slot list, restoring the list cursor pushed before the
    // question; cancel's sound was played by AskQuestion.
    MenuCursor.PopMenuCursor(1);
    m_nPhaseStep = 1;
}

void cMapMenuScene::AutoSavePhase()
{
    cKeyInput& input = CheckedAt(InputStates, 0);
    if (m_nPhaseStep == 0) {
        MenuCursor.Current() = MENUCURSOR{};
        // The question opens on the current setting: row 0 (yes) when auto-save is on, row 1
        // otherwise. With no current slot (-1), step 2 shows a notice instead of the question.
        MenuCursor.Current().row = g_SaveData.bAutoSave != 0 ? 0 : 1;
        m_nPhaseStep = g_SaveData.nCurrentSlot == -1 ? 2 : 1;
    }
    if (m_nPhaseStep == 1) {
        const Answer answer = AskQuestion(input, 14, kAutoSaveQuestionY);
        if (answer == Answer::Asking) {
            DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
            DrawQuestion(14, kAutoSaveQuestionY);
            return;
        }
        if (answer != Answer::Cancelled) {
            PlayMenuSound(1);
            // The switch goes into the record before it is written, so the slot keeps it.
            g_SaveData.bAutoSave = answer == Answer::Yes ? 1 : 0;
            // Switching on writes the current slot at once; switching off only changes the record
            // in memory.
            if (answer == Answer::Yes) SaveStorySlot(g_SaveData.nCurrentSlot);
        }
        // Cancel leaves the switch as it was and, like an answer, returns to the item list.
        LeaveToMenu();
        return;
    }
    // No slot chosen yet: only the notice, answered by confirm or cancel.
    const int32_t x = g_System.CenterTextColumn(320, 16, 1, 0);
    if (input.m_wButton & kButtonConfirm) {
        PlayMenuSound(1);
        LeaveToMenu();
    } else if (input.m_wButton & kButtonCancel) {
        PlayMenuSound(2);
        LeaveToMenu();
    } else {
        DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
        DrawTextList(g_System.m_vText, &BackBuffer, x, kNoSlotNoticeY, 16, 1, 0);
    }
}

// Runs for one frame: requests the world map and goes straight to the fade-out. It is reached by
// cancel in the item list, with no cursor push, and by the close item, after one.
void cMapMenuScene::CloseMenuPhase()
{
    m_nPhaseStep = 0;
    m_nPhase = kPhaseFadeOut;
    SceneManager.RequestedScene = kSceneWorldMap;
}

void cMapMenuScene::ReturnToTitlePhase()
{
    cKeyInput& input = CheckedAt(InputStates, 0);
    if (m_nPhaseStep == 0) {
        MenuCursor.Current() = MENUCURSOR{};
        // The question starts on row 1, the answer no.
        MenuCursor.Current().row = 1;
        m_nPhaseStep = 1;
    }
    const Answer answer = AskQuestion(input, 17, kReturnQuestionY);
    if (answer == Answer::Asking) {
        DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
        DrawQuestion(17, kReturnQuestionY);
        return;
    }
    // Cancel already played its own sound in AskQuestion, so only yes and no play sound 1 here; no
    // and cancel both go back to the item list.
    if (answer != Answer::Cancelled) PlayMenuSound(1);
    if (answer == Answer::Yes) {
        m_nPhase = kPhaseFadeOut;
        SceneManager.RequestedScene = kSceneTitle;
    } else {
        LeaveToMenu();
    }
}

void cMapMenuScene::FadeOut()
{
    // Nothing else happens until the fade finishes; then the back buffer is cleared, the requested
    // scene becomes current, and the phase -1 makes RunFrame call Enter again if this object gets
    // another frame.
    if (!SceneFadeOutStep()) return;
    DDFillSurface(&BackBuffer, 16);
    SceneManager.PreviousScene = kSceneMapMenu;
    SceneManager.CurrentScene = SceneManager.RequestedScene;
    // The next scene's entry resets the menu cursor.
    m_nPhase = -1;
}
