#include "stage/ReplayKeys.h"

#include <atomic>

#include "core/MainWindow.h"
#include "data/EdSystem.h"
#include "media/input/KeyInput.h"
#include "platform/win/WinKeyboard.h"
#include "records/Replay.h"
#include "records/SaveData.h"
#include "shell/MainWindowProc.h"
#include "shell/SceneManager.h"
#include "shell/ShellGlobals.h"

namespace {

constexpr int32_t kRefusalCooldown = 60;
// The title item that plays a saved replay.
constexpr int32_t kTitleReplayChoice = 4;

// The keys are polled by the game thread and by the pause thread while the game thread waits.
// The refusal sound of an empty replay comes at most once in this many polls.
std::atomic<int32_t> HotkeyCooldown{0};
// A save key that was down when its dialog ended: no new dialog until both keys are up, so a key
// held through the dialog does not open it again.
std::atomic<bool> HotkeyHeld{false};

}  // namespace

bool ReplayPlaybackOn()
{
    return SceneManager.TitleChoice == kTitleReplayChoice;
}

int32_t ReplayPlaybackEnded(cPlayState& state, StageOutcome nOutcome)
{
    (void)state;
    if (nOutcome != kStageCleared) return kSceneTitle;
    g_SaveData.RestoreRetryPoint(1, SceneManager.GameMode, bDirectStage.load());
    return kSceneStagePlay;
}

int PollReplayHotkeys()
{
    if (ReplayPlaybackOn() || g_System.m_bReplay == 0) return 0;
    if (HotkeyCooldown.load() > 0) --HotkeyCooldown;
    const bool bF1 = KeyIsDown(VK_F1);
    const bool bF2 = !bF1 && KeyIsDown(VK_F2);
    if (!bF1 && !bF2) {
        HotkeyHeld = false;
        return 0;
    }
    if (HotkeyHeld) return 0;
    const cReplay& replay = bF1 ? ReplayCurrent : ReplayPrevious;
    if (replay.vWord0.empty()) {
        if (HotkeyCooldown.load() <= 0) {
            PlayMenuSound(3);
            HotkeyCooldown = kRefusalCooldown;
        }
        return 0;
    }
    // Without the main window nobody would ever answer the request.
    if (hMainWnd.load() == nullptr) return 0;
    PlayMenuSound(1);
    SendRequestAndWait(UM_SAVEREPLAY, bF1 ? 0 : 1, FileDialogDone);
    HotkeyHeld = true;
    return 1;
}

void ResetReplayHotkeys()
{
    HotkeyCooldown = 0;
    HotkeyHeld = false;
}

int32_t ReplayHotkeyCooldown()
{
    return HotkeyCooldown.load();
}
