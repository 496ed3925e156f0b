// The SDL host's window and its events, on SDL's dummy video driver: the way from a host event to
// the program's main window is the same whatever the display.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/graphics/GraphicsControl.h"
#include "platform/host/Host.h"
#include "platform/win/HostInput.h"
#include "platform/win/WinMessage.h"
#include "tests/platform/TestWindow.h"

namespace {

// The host's window is shown before the program makes its main window, and the host tells of a
// close once: a close in between reaches the main window as soon as it is made, once.
TEST(SdlHostWindow, ACloseBeforeTheMainWindowExistsReachesItOnceItIsMade)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const HostKind host = CurrentHost();
    HostSelect(HostKind::Sdl);
    HostSetKeyMessageWindow(nullptr);
    std::string reason;
    ASSERT_TRUE(HostOpenSdlWindow(&reason)) << reason;

    SDL_Event close{};
    close.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&close), 1) << SDL_GetError();
    // A look at the thread's queue reads the host's events.
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);

    const HWND hWindow = CreateTestWindow("SdlHostMainWindow");
    ASSERT_NE(hWindow, nullptr);
    EXPECT_EQ(HostKeyMessageWindow(), hWindow);
    EXPECT_EQ(TakeCloseRequests(hWindow), 1);
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(TakeCloseRequests(hWindow), 0);

    DestroyWindow(hWindow);
    HostCloseSdlWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    unsetenv("SDL_VIDEODRIVER");
    HostSelect(host);
}

}  // namespace
