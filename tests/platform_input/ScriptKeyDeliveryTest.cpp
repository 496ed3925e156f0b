// The input script's key messages act on the frame the script gives them, and what the game posts
// to the window acts on the frame it was posted in: the frame after which they are delivered does
// not go on until the window's thread has handled them, however slowly that thread is scheduled.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/Host.h"
#include "platform/win/HostInput.h"
#include "platform/win/WinKeyboard.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinThread.h"
#include "tests/CaseGuard.h"

namespace {

using namespace std::chrono_literals;

// What the window of the test saw: the script frame in which its close began (-1: not yet).
std::atomic<int> g_nCloseFrame{-1};

// Like the program's main window: Esc asks for the close by a posted WM_CLOSE, and the close
// ends the window. Both steps are slow, as on a machine that is busy with other work.
LRESULT CloseOnEscProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            std::this_thread::sleep_for(20ms);
            PostMessage(hwnd, WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_CLOSE:
        std::this_thread::sleep_for(20ms);
        g_nCloseFrame = static_cast<int>(HostInputFrame());
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return 0;
    }
}

struct WindowThread {
    std::function<void()> loop;   // the thread's message loop, until the quit
    std::atomic<bool> ready{false};
    static unsigned Run(void* p)
    {
        auto* self = static_cast<WindowThread*>(p);
        HWND hwnd = CreateWindowEx(0, "ScriptKeyWindow", "keys", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                   nullptr);
        HostSetKeyMessageWindow(hwnd);
        self->ready = true;
        self->loop();
        return 0;
    }
};

class ScriptKeyDelivery : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostSelect(HostKind::Headless);
        HostClearInputScript();
        HostReleaseAllKeys();
        HostSetKeyMessageWindow(nullptr);
        WNDCLASSEX wc = {sizeof(WNDCLASSEX), 0, CloseOnEscProc, nullptr, "ScriptKeyWindow"};
        RegisterClassEx(&wc);   // once per process; later calls fail harmlessly
        g_nCloseFrame = -1;
    }
    void TearDown() override
    {
        HostClearInputScript();
        HostReleaseAllKeys();
        HostSetKeyMessageWindow(nullptr);
    }
};

// The ways a window's thread waits for its messages.
const std::vector<std::pair<const char*, std::function<void()>>>& WindowLoops()
{
    static const std::vector<std::pair<const char*, std::function<void()>>> loops = {
        {"peek and sleep",
         [] {
             // The program's own loop: one message, then a millisecond's sleep.
             for (;;) {
                 MSG msg;
                 if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                     if (msg.message == WM_QUIT) return;
                     DispatchMessage(&msg);
                 }
                 Sleep(1);
             }
         }},
        {"get", [] {
             MSG msg;
             while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
         }},
    };
    return loops;
}

// A close that the script's Esc or the game itself (asking again after a wait) begins in a frame
// has begun before the next frame runs.
TEST_F(ScriptKeyDelivery, ACloseOfAFrameHasBegunBeforeTheNextFrameRuns)
{
    struct Cause {
        const char* name;
        const char* script;
        bool bGamePosts;   // the presenting thread posts the close before frame 3
    };
    for (const Cause& cause : {Cause{"the script's Esc", "3 down ESCAPE\n", false}, Cause{"the game", "", true}}) {
        for (const auto& [name, loop] : WindowLoops()) {
            SCOPED_TRACE(std::string(cause.name) + ", " + name);
            g_nCloseFrame = -1;
            HostSetKeyMessageWindow(nullptr);
            WindowThread window{loop};
            HANDLE thread = BeginThread(WindowThread::Run, &window, nullptr);
            ASSERT_NE(thread, nullptr);
            while (!window.ready) Sleep(0);
            std::string error;
            ASSERT_TRUE(HostLoadInputScript(cause.script, &error)) << error;
            for (int frame = 1; frame <= 5; ++frame) {
                if (cause.bGamePosts && frame == 3) PostMessage(HostKeyMessageWindow(), WM_CLOSE, 0, 0);
                HostAdvanceInputFrame();
                // Frames 1 and 2 run on; the close has begun before frame 3 would.
                EXPECT_EQ(g_nCloseFrame.load() != -1, frame >= 3) << "after frame " << frame;
                if (!cause.bGamePosts) {
                    EXPECT_EQ(g_nCloseFrame.load(), frame >= 3 ? 3 : -1) << "after frame " << frame;
                }
            }
            EXPECT_EQ(WaitForSingleObject(thread, CaseGuardMilliseconds()), WAIT_OBJECT_0);
            CloseHandle(thread);
        }
    }
}

// The presenting thread of the next test, and the window procedure that ends it on Esc as the
// program's close does: the quit is posted again and again until the thread has ended, while
// the key messages behind the Esc wait in the window thread's queue.
std::atomic<DWORD> g_dwPresenter{0};
std::atomic<HANDLE> g_hPresenter{nullptr};

LRESULT EndPresenterOnEscProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        // Bounded, so that two threads waiting for each other fail the test instead of hanging it.
        while (WaitForSingleObject(g_hPresenter.load(), 0) == WAIT_TIMEOUT && CaseGuardMilliseconds() > 0) {
            PostThreadMessage(g_dwPresenter.load(), WM_QUIT, 0, 0);
            Sleep(1);
        }
        DestroyWindow(hwnd);
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return 0;
}

unsigned PresentUntilQuit(void*)
{
    for (;;) {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT) return 0;
        HostAdvanceInputFrame();
    }
}

TEST_F(ScriptKeyDelivery, AWindowThreadWaitingForThePresentingThreadToEndIsNotWaitedForInTurn)
{
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), 0, EndPresenterOnEscProc, nullptr, "ScriptEndWindow"};
    RegisterClassEx(&wc);
    HWND hwnd = CreateWindowEx(0, "ScriptEndWindow", "end", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    HostSetKeyMessageWindow(hwnd);
    std::string error;
    ASSERT_TRUE(HostLoadInputScript("2 down ESCAPE\n2 down A\n", &error)) << error;
    DWORD dwId = 0;
    g_hPresenter = BeginThread(PresentUntilQuit, nullptr, &dwId);
    ASSERT_NE(g_hPresenter.load(), nullptr);
    g_dwPresenter = dwId;
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    EXPECT_EQ(WaitForSingleObject(g_hPresenter.load(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(HostInputFrame(), 2u);
    CloseHandle(g_hPresenter.load());
}

TEST_F(ScriptKeyDelivery, KeysForAWindowOfThePresentingThreadItselfWaitInItsQueue)
{
    // Dialogs present their frames from the window's own thread: waiting for it would never end.
    HWND hwnd = CreateWindowEx(0, "ScriptKeyWindow", "own", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    HostSetKeyMessageWindow(hwnd);
    std::string error;
    ASSERT_TRUE(HostLoadInputScript("1 down ESCAPE\n", &error)) << error;
    HostAdvanceInputFrame();
    EXPECT_EQ(g_nCloseFrame.load(), -1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    DestroyWindow(hwnd);
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace
