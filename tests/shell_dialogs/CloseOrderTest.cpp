// The main window's close order against the requests of the game thread: a close that comes
// while a request is being served waits until it has returned, and a request that comes once the
// close has begun is answered at once, without its dialog. Either way the game thread ends on its
// quit message and no thread is given up.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "DialogTestSupport.h"
#include "core/MainWindow.h"
#include "core/Thread.h"
#include "platform/win/WinMessage.h"
#include "shell/MainWindowProc.h"
#include "shell/ShellGlobals.h"
#include "shell/SystemIni.h"

namespace {

// What the game thread of these tests went through.
struct GameThreadLog {
    std::atomic<int> requestsReturned{0};
    std::atomic<int> results{0};   // the file requests' results, added up
    std::atomic<int> quits{0};
};
GameThreadLog g_Log;

// Runs like the game loop until its quit message.
void PeekUntilQuit()
{
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ++g_Log.quits;
                return;
            }
        }
        Sleep(1);
    }
}

unsigned OpenStageThenRun(void*)
{
    SendRequestAndWait(UM_OPENSTAGE, 0, FileDialogDone);
    g_Log.results += FileDialogResult.load();
    ++g_Log.requestsReturned;
    PeekUntilQuit();
    return 0;
}

// Waits for the close to begin, then asks for every dialog the game threads can ask for.
unsigned RequestDuringTheClose(void*)
{
    while (!cThread::StopRequested()) Sleep(1);
    for (UINT message : {UM_OPENSTAGE, UM_OPENREPLAY, UM_SAVEREPLAY}) {
        FileDialogResult = 1;
        SendRequestAndWait(message, 0, FileDialogDone);
        g_Log.results += FileDialogResult.load();
        g_Log.requestsReturned += FileDialogDone.load();
    }
    SendRequestAndWait(UM_NAMEENTRY, 0, NameEntryDone);
    g_Log.requestsReturned += NameEntryDone.load();
    SendMessage(hMainWnd.load(), UM_PLAYSE, 1, 0);
    PeekUntilQuit();
    return 0;
}

class CloseOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDialogHost();
        g_Log.requestsReturned = 0;
        g_Log.results = 0;
        g_Log.quits = 0;
        SystemIni.WindowMode = 0;   // no window placement to write
        WNDCLASSEX cls{sizeof(WNDCLASSEX), 0, StaticWndProc, nullptr, "CloseOrderMain"};
        RegisterClassEx(&cls);
        m_hWindow = CreateWindowEx(0, "CloseOrderMain", "", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        hMainWnd = m_hWindow;
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStderr();
        thGame.Exit();
        if (IsWindow(m_hWindow)) DestroyWindow(m_hWindow);
        hMainWnd = nullptr;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // The user-interface thread's message loop, until the window's end posts the quit.
    static void RunMessageLoop()
    {
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    }
    void ExpectGameThreadEndedCleanly()
    {
        EXPECT_EQ(thGame.m_hThread.load(), nullptr);
        EXPECT_EQ(g_Log.quits.load(), 1) << "the game thread ended on its quit message";
        EXPECT_FALSE(IsWindow(m_hWindow));
        const std::string errors = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        EXPECT_EQ(errors.find("given up"), std::string::npos) << errors;
    }
    HWND m_hWindow = nullptr;
    cScratchFolder m_Folder;
};

TEST_F(CloseOrder, CloseWhileTheStageChooserIsOpenCancelsItAndEndsTheProgramOnceItHasReturned)
{
    // The close is waiting when the request comes, so the chooser's own loop takes it.
    PostMessage(m_hWindow, WM_CLOSE, 0, 0);
    ASSERT_TRUE(thGame.Start(OpenStageThenRun, nullptr));
    // Serves the request meanwhile. (A game thread given up in it would never return.)
    while (g_Log.requestsReturned.load() == 0 && thGame.m_hThread.load() != nullptr) Sleep(1);
    ASSERT_EQ(g_Log.requestsReturned.load(), 1);
    EXPECT_EQ(g_Log.results.load(), 0) << "the chooser counts as cancelled";
    EXPECT_TRUE(IsWindow(m_hWindow)) << "the close waits until the request has returned";
    EXPECT_NE(thGame.m_hThread.load(), nullptr);
    RunMessageLoop();
    ExpectGameThreadEndedCleanly();
}

TEST_F(CloseOrder, RequestsDuringTheCloseAreAnsweredAtOnceWithoutTheirDialogs)
{
    ASSERT_TRUE(thGame.Start(RequestDuringTheClose, nullptr));
    PostMessage(m_hWindow, WM_CLOSE, 0, 0);
    RunMessageLoop();
    EXPECT_EQ(g_Log.requestsReturned.load(), 4);
    EXPECT_EQ(g_Log.results.load(), 0) << "every file request counts as cancelled";
    EXPECT_TRUE(HostRecordedDialogs().empty()) << "no dialog opened while the program closed";
    ExpectGameThreadEndedCleanly();
}

}  // namespace
