// The player's process entry on Linux: the platform layer takes its own options (the host, test
// play, the headless run's frame limit, input script, frame log and dumps, box answers, dialog
// script and log, failures to produce, a close inside a long read and a recording of the sound),
// and what remains is the game's command line.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/MainWindow.h"
#include "core/ProgramLogs.h"
#include "core/Thread.h"
#include "platform/graphics/DialogGraphics.h"
#include "platform/graphics/GraphicsControl.h"
#include "platform/host/Host.h"
#include "platform/sound/SoundHost.h"
#include "platform/win/HostDialog.h"
#include "platform/win/HostInput.h"
#include "platform/win/LongStep.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinThread.h"
#include "platform/win/WinTime.h"
#include "platform/win/WinWindowState.h"
#include "frontend/MenuScene.h"
#include "shell/GameStartup.h"
#include "shell/ShellGlobals.h"
#include "stage/PlayState.h"
#include "stage/StagePlayScene.h"

namespace {

std::atomic<uint64_t> FrameLimit{0};
std::atomic<bool> LimitReached{false};
FILE* FrameLog = nullptr;
std::string DumpPath;
std::atomic<bool> Dumped{false};
uint64_t DumpEvery = 0;   // with DumpPath: also every Nth frame, as <stem>_<frame>.bmp
uint64_t CloseAtLook = 0;  // the look of the long steps that the scripted close lands on
std::atomic<uint64_t> LongStepLooks{0};

// The play state's hash for the frame log: read by the threads that play the stage, never by the
// window's thread, which presents the dialogs' screens over the game's last frame. The game
// thread's random generator goes in with it; a display thread has its own, and the game's cannot
// move while the game thread waits for that thread. 0 outside stage play.
uint64_t PresentedPlayStateHash()
{
    const cThread* lpThread = cThread::Current();
    cPlayState* lpState = PlayState();
    if (lpState == nullptr || (lpThread != &thGame && lpThread != &thPause && lpThread != &thRanking)) return 0;
    return PlayStateHash(*lpState, lpThread == &thGame);
}

void OnFramePresented(uint64_t frameCount)
{
    const uint64_t limit = FrameLimit.load();
    const bool bPastLimit = limit != 0 && frameCount >= limit;
    if (IsHeadless()) {
        // The thread that presents frames is the one whose waits make the game's time pass.
        HostSetClockDriver(GetCurrentThreadId());
        // The input script ends at the frame limit: the frames that run while the close goes on
        // take none of its later actions, so what a run leaves behind (a save, a record) never
        // depends on how soon the close came. They wait for the window's thread as the script's
        // frames do, so a close the game asks for again after a wait ends the run on the same
        // frame however busy the machine is.
        if (!bPastLimit) HostAdvanceInputFrame();
        else HostAwaitKeyWindowRest();
    }
    if (FrameLog != nullptr) {
        // The hook runs on the presenting thread, so the last presented frame is this one. The
        // time is the game's clock: virtual on the headless host, the real one in a window (where
        // it shows whether frames came late). Beside the picture's hash, the play state's.
        const unsigned nTime = IsHeadless() ? HostVirtualTime() : static_cast<unsigned>(timeGetTime());
        std::fprintf(FrameLog, "%llu %u %016llx %016llx\n", static_cast<unsigned long long>(frameCount), nTime,
                     static_cast<unsigned long long>(LastPresentedFrameHash()),
                     static_cast<unsigned long long>(PresentedPlayStateHash()));
        std::fflush(FrameLog);
    }
    if (DumpEvery != 0 && frameCount % DumpEvery == 0) {
        const size_t dot = DumpPath.rfind('.');
        const std::string extension = dot == std::string::npos ? "" : DumpPath.substr(dot);
        WriteFrameBmp(LastPresentedFrame(), DumpPath.substr(0, dot) + "_" + std::to_string(frameCount) + extension);
    }
    if (bPastLimit && !LimitReached.exchange(true)) {
        // The frame at the limit is the one kept, not those shown while the close runs.
        if (!DumpPath.empty() && !Dumped.exchange(true)) WriteFrameBmp(LastPresentedFrame(), DumpPath);
        PostMessage(hMainWnd.load(), WM_CLOSE, 0, 0);
        // As with the input script's keys: the clock stands still until the window's thread has
        // taken the close, so the close comes on this frame however busy the machine is.
        if (IsHeadless()) HostAwaitKeyWindowRest();
    }
}

// The scripted close lands on a look between the pieces of a long step (a picture being read): it
// is posted there, and, as with the input script's keys, the look waits until the window's thread
// has taken it, so that the step's own question comes after the close however busy the machine is.
void CloseAtLongStepLook()
{
    if (++LongStepLooks != CloseAtLook) return;
    PostMessage(hMainWnd.load(), WM_CLOSE, 0, 0);
    HostAwaitKeyWindowRest();
}

void ArmFailures(const std::string& list)
{
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string name = list.substr(start, end - start);
        if (name == "direct3d") ArmGraphicsFault(GraphicsFault::Direct3DCreate);
        if (name == "directdraw") ArmGraphicsFault(GraphicsFault::DirectDrawCreate);
        if (name == "sound") SoundArmFault(SoundFault::AudioDevice);
        if (name == "thread") HostArmFault(HostFault::ThreadCreate);   // the next thread started
        if (name == "folder-flush") HostArmFault(HostFault::FolderFlush);   // the next folder flushed
        if (name == "copy-entry-make") HostArmFault(HostFault::CopyEntryMake);   // no copy lock entry can be made
        if (name == "copy-entry") HostArmFault(HostFault::CopyEntryWrite);   // the copy lock's entry as it is made
        if (name == "copy-entry-rewrite") HostArmFault(HostFault::CopyEntryRewrite);   // as the main window comes
        start = end + 1;
    }
}

void QueueBoxAnswers(const std::string& list)
{
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        HostQueueMessageBoxAnswer(std::atoi(list.substr(start, end - start).c_str()));
        start = end + 1;
    }
}

bool LoadDialogScript(const std::string& hostPath)
{
    std::string text, error;
    if (!HostReadScriptFile(hostPath, "dialog script", &text, &error) || !HostLoadDialogScript(text, &error)) {
        std::fprintf(stderr, "dialog script: %s\n", error.c_str());
        return false;
    }
    return true;
}

// What the dialogs of the run showed, for whoever watches a headless run: each dialog with its
// caption and control texts, then the last file chooser's folder and entries (UTF-8).
void WriteDialogLog(const std::string& hostPath)
{
    FILE* fp = std::fopen(hostPath.c_str(), "w");
    if (fp == nullptr) return;
    for (const RECORDEDDIALOG& dialog : HostRecordedDialogs()) {
        std::fprintf(fp, "dialog %d %ld %ld %ld %ld %s\n", dialog.nResourceId, static_cast<long>(dialog.rc.left),
                     static_cast<long>(dialog.rc.top), static_cast<long>(dialog.rc.right),
                     static_cast<long>(dialog.rc.bottom), Cp932ToUtf8(dialog.caption).c_str());
        for (size_t i = 0; i < dialog.controls.size() && i < dialog.shownTexts.size(); ++i)
            std::fprintf(fp, "  %d %s\n", dialog.controls[i].first, dialog.shownTexts[i].c_str());
    }
    const FILECHOOSERLISTING listing = HostLastFileChooserListing();
    if (!listing.folder.empty()) {
        std::fprintf(fp, "chooser %s\n", HostTextOfProjectText(listing.folder).c_str());
        for (const std::string& entry : listing.entries) std::fprintf(fp, "  %s\n", HostTextOfProjectText(entry).c_str());
    }
    std::fclose(fp);
}

// SDL's name of the renderer the SDL host's window shows the frames through, for whoever checks
// which one a run took.
void WriteRendererLog(const std::string& hostPath)
{
    FILE* fp = std::fopen(hostPath.c_str(), "w");
    if (fp == nullptr) return;
    std::fprintf(fp, "%s\n", PresentationRendererName().c_str());
    std::fclose(fp);
}

// The one line a failed start-up leaves for whoever started the player: the reason the report log
// gives.
void PrintStartupFailure(const char* advice)
{
    std::fprintf(stderr, "start-up failed: %s%s\n", HostTextOfProjectText(StartupFailure()).c_str(), advice);
}

}  // namespace

int main(int argc, char** argv)
{
    HostStart(&argc, argv);
    bool testPlay = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--test-play") continue;
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        testPlay = true;
        break;
    }
    const std::string frames = HostTakeOption(&argc, argv, "frames");
    const std::string input = HostTakeOption(&argc, argv, "input");
    const std::string frameLog = HostTakeOption(&argc, argv, "frame-log");
    const std::string dump = HostTakeOption(&argc, argv, "dump-frame");
    const std::string dumpEvery = HostTakeOption(&argc, argv, "dump-every");
    const std::string answers = HostTakeOption(&argc, argv, "box-answers");
    const std::string failures = HostTakeOption(&argc, argv, "fail");
    const std::string dialogs = HostTakeOption(&argc, argv, "dialogs");
    const std::string dialogLog = HostTakeOption(&argc, argv, "dialog-log");
    const std::string recordSound = HostTakeOption(&argc, argv, "record-sound");
    const std::string closeAtLook = HostTakeOption(&argc, argv, "close-at-long-step");
    const std::string rendererLog = HostTakeOption(&argc, argv, "renderer-log");
    HostStopAtStartupStep(HostTakeOption(&argc, argv, "stop-at"));

    if (!frames.empty()) FrameLimit = std::strtoull(frames.c_str(), nullptr, 10);
    if (!input.empty()) {
        std::string error;
        if (!HostLoadInputScriptFile(input, &error)) {
            std::fprintf(stderr, "input script: %s\n", error.c_str());
            return 2;
        }
    }
    if (!dialogs.empty() && !LoadDialogScript(dialogs)) return 2;
    if (!InstallDialogGraphics()) std::fprintf(stderr, "the dialog font cannot be loaded; dialogs show no text\n");
    // The SDL host shows the game in a window; without a display it could only run unseen and
    // unstoppable, so it ends as a failed start-up does, with the reason in the report log too.
    std::string noDisplay;
    if (!IsHeadless() && !HostOpenSdlWindow(&noDisplay)) {
        OpenProgramLogs();
        // The host's words, kept whole in the project form as a host path would be.
        FailStartup("no display (%s)", ProjectPathOfHostText(noDisplay).c_str());
        PrintStartupFailure("; play on a desktop, under a virtual display (xvfb-run -a), or with --host=headless");
        return 1;
    }
    if (!rendererLog.empty() && !IsHeadless()) WriteRendererLog(rendererLog);
    if (!IsHeadless()) HostStartupStep("window");
    if (!frameLog.empty()) FrameLog = std::fopen(frameLog.c_str(), "w");
    DumpPath = dump;
    if (!dump.empty()) DumpEvery = std::strtoull(dumpEvery.c_str(), nullptr, 10);
    QueueBoxAnswers(answers);
    ArmFailures(failures);
    CloseAtLook = std::strtoull(closeAtLook.c_str(), nullptr, 10);
    if (IsHeadless() && CloseAtLook != 0) SetLongStepLookHook(CloseAtLongStepLook);
    // The recording takes every frame the mixer plays from its start, so it begins before the
    // sound layer does: its first sample is the moment the sound device opened.
    if (!recordSound.empty() && !SoundStartRecording(recordSound.c_str())) {
        std::fprintf(stderr, "sound recording: cannot write %s\n", recordSound.c_str());
        HostCloseSdlWindow();
        return 2;
    }
    // The headless clock starts when the first frame is presented, on the presenting thread, so
    // the game's time never depends on how fast start-up ran.
    if (IsHeadless()) HostSetClockDriver(HostClockDriverNone);
    SetFramePresentedHook(OnFramePresented);

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (!commandLine.empty()) commandLine += ' ';
        commandLine += argv[i];
    }
    // The command line names a stage file: a path, which must reach the same file however its
    // folders are named.
    commandLine = ProjectPathOfHostText(commandLine);

    // The scenes live with the front end and the stage play; the scene manager makes them by
    // these factories.
    RegisterFrontendScenes();
    RegisterSceneFactory(kSceneStagePlay, MakeStagePlayScene);
    const int exitCode = WinMain(nullptr, nullptr, commandLine.data(), testPlay ? TestPlayShowCommand : SW_SHOWNORMAL);
    if (!StartupFailure().empty()) PrintStartupFailure("");

    SetFramePresentedHook(nullptr);
    HostCloseSdlWindow();
    if (!DumpPath.empty() && !Dumped.exchange(true) && PresentedFrameCount() > 0)
        WriteFrameBmp(LastPresentedFrame(), DumpPath);
    if (FrameLog != nullptr) std::fclose(FrameLog);
    if (!dialogLog.empty()) WriteDialogLog(dialogLog);
    if (!recordSound.empty()) SoundStopRecording();
    return exitCode;
}
