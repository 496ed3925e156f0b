// The SDL host's main window: one real window whose events become messages of the program's
// main window (keys, close, focus) on the user-interface thread, and in which the presented
// frames are shown, 640 x 480 scaled with 4:3 kept.
#include <SDL.h>

#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/graphics/GraphicsControl.h"
#include "platform/host/Host.h"
#include "platform/win/HostDialog.h"
#include "platform/win/HostInput.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinMessage.h"

namespace {

SDL_Window* HostWindow = nullptr;
std::string ShownCaption;

void PumpHostEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (HostHandleSdlJoystickEvent(event)) continue;
        // While a dialog is open it takes the keys, text input and clicks.
        if (HostHandleSdlDialogEvent(event)) continue;
        HWND target = HostKeyMessageWindow();
        switch (event.type) {
        case SDL_QUIT:
            HostPostCloseMessage();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            const BYTE key = HostKeyEvent(event.key.keysym.scancode, down);
            if (key != 0 && target != nullptr) PostMessage(target, down ? WM_KEYDOWN : WM_KEYUP, key, 0);
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && target != nullptr)
                PostMessage(target, WM_ACTIVATEAPP, 1, 0);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                HostReleaseAllKeys();
                if (target != nullptr) PostMessage(target, WM_ACTIVATEAPP, 0, 0);
            }
            // Uncovered: the game's window repaints itself (with no frames running, nothing else
            // would), or the dialogs' screen is shown again.
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) HostWindowUncovered();
            break;
        default:
            break;
        }
    }
    // The caption follows the main window's text.
    if (HWND target = HostKeyMessageWindow()) {
        char caption[512] = {};
        GetWindowText(target, caption, sizeof(caption));
        if (ShownCaption != caption) {
            ShownCaption = caption;
            SDL_SetWindowTitle(HostWindow, Cp932ToUtf8(caption).c_str());
        }
    }
    ShowPendingFrame();
}

// SDL falls back on drivers that show nothing when no display can be reached; a game window
// there would run unseen and could not be closed. They are taken only when the user names them.
bool ShowsNothing(const char* driver)
{
    for (const char* name : {"offscreen", "dummy", "evdev"})
        if (strcasecmp(driver, name) == 0) return true;
    return false;
}

// With SDL_VIDEODRIVER set, SDL tries only the drivers it lists: whichever it reached, the user
// named it.
bool UserNamedVideoDriver()
{
    const char* env = std::getenv("SDL_VIDEODRIVER");
    return env != nullptr && *env != '\0';
}

// A lost X display (the server ended, the connection broke) and a request the display refused
// (the window destroyed under the player) are fatal inside the X library, whose own ending runs the
// program's exit on this thread while the game thread still plays on the data that exit frees.
// The player ends at once instead, with one line on standard error. SDL sets handlers of its own
// around the requests it expects to fail, and puts these back after them.
[[noreturn]] void EndWithLine(const char* lpLine, size_t nLength)
{
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, lpLine, nLength);
    _exit(1);
}

extern "C" int EndOnLostDisplay(void*)
{
    static const char kLine[] = "the display was lost: the player ends\n";
    EndWithLine(kLine, sizeof kLine - 1);
}

extern "C" int EndOnRefusedRequest(void*, void*)
{
    static const char kLine[] = "the display refused a request for the window: the player ends\n";
    EndWithLine(kLine, sizeof kLine - 1);
}

// SDL loads the X library itself; the handlers are set through the copy already loaded.
void WatchForLostDisplay()
{
    if (strcasecmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return;
    void* lpLibrary = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (lpLibrary == nullptr) return;
    using IOErrorHandler = int (*)(void*);
    using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
    using ErrorHandler = int (*)(void*, void*);
    using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
    if (auto lpfnSet = reinterpret_cast<SetIOErrorHandler>(dlsym(lpLibrary, "XSetIOErrorHandler")))
        lpfnSet(&EndOnLostDisplay);
    if (auto lpfnSet = reinterpret_cast<SetErrorHandler>(dlsym(lpLibrary, "XSetErrorHandler")))
        lpfnSet(&EndOnRefusedRequest);
    dlclose(lpLibrary);   // drops only the reference taken here
}

}  // namespace

bool HostOpenSdlWindow(std::string* lpReason)
{
    if (IsHeadless() || HostWindow != nullptr) return HostWindow != nullptr;
    std::string reason;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        reason = SDL_GetError();
    } else if (const char* driver = SDL_GetCurrentVideoDriver();
               ShowsNothing(driver) && !UserNamedVideoDriver()) {
        reason = std::string("SDL reached only its \"") + driver + "\" video driver, which shows nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    } else {
        HostWindow = static_cast<SDL_Window*>(MakePresentationWindow(true));
        if (HostWindow == nullptr) {
            reason = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
        }
    }
    if (HostWindow == nullptr) {
        if (lpReason != nullptr) *lpReason = reason;
        return false;
    }
    WatchForLostDisplay();
    HostStartupStep("hidden-window");
    SetPresentationWindow(HostWindow);
    SDL_ShowWindow(HostWindow);
    KernelSetEventPump(PumpHostEvents);
    return true;
}

void HostCloseSdlWindow()
{
    if (HostWindow == nullptr) return;
    KernelSetEventPump(nullptr);
    SetPresentationWindow(nullptr);
    SDL_DestroyWindow(HostWindow);
    HostWindow = nullptr;
}
