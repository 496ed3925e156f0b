/*
 * Exercises the emulated window-message layer on real threads: cross-thread sends, posts, queue
 * filtering, paint, key routing, window texts, destruction and the host event pump. Every window
 * of class "TestWindow" runs CALLBACK_Recorder, which appends each call to g_calls under
 * g_callLock, and the tests then read that record through Calls() or MessagesOf(). The Messages
 * fixture registers the class and empties the record before each test, so a test sees only its own
 * calls. Worker starts a thread in its constructor and joins it in its destructor, which lets a
 * test own windows on another thread and know when that thread has ended.
 */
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
#include "platform/win/WinKernel.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinThread.h"
#include "platform/win/WinTime.h"
#include "tests/CaseGuard.h"
#include "tests/platform/TestWindow.h"

namespace {

using namespace std::chrono_literals;

// A window procedure that records what it got and on which thread, and answers wParam * 2.
struct Call {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Filled from GetCurrentThreadId() while the procedure runs, so a test can tell whether the
    // owner or the sender ran the handler.
    DWORD thread;
};
// Procedures run on worker threads too, so every read and write of g_calls takes this lock.
std::mutex g_callLock;
std::vector<Call> g_calls;
// Set only after the WM_USER + 9 handler's 20 ms sleep; a sender that reads it as true right after
// SendMessage returns proves the send waited for the handler.
std::atomic<bool> g_slowHandlerDone{false};

// Returns a copy, so callers iterate without holding the lock while other threads keep appending.
std::vector<Call> Calls()
{
    std::lock_guard<std::mutex> lock(g_callLock);
    return g_calls;
}

// Works on recorded handles, so it still answers for a window that has since been destroyed.
std::vector<UINT> MessagesOf(HWND hwnd)
{
    std::vector<UINT> out;
    for (auto& c : Calls())
        if (c.hwnd == hwnd) out.push_back(c.message);
    return out;
}

// Records first, so even a refused creation or a slow message appears in the log. The answer is
// wParam * 2: a send with 21 gives 42.
LRESULT CALLBACK_Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard<std::mutex> lock(g_callLock);
        g_calls.push_back({hwnd, message, wParam, lParam, GetCurrentThreadId()});
    }
    if (message == WM_USER + 9) {   // a handler that takes a while
        std::this_thread::sleep_for(20ms);
        g_slowHandlerDone = true;
    }
    // The refusing test passes -1 as the creation parameter and expects it here as WM_CREATE's
    // lParam; answering -1 makes CreateWindowEx return null after WM_CREATE and WM_DESTROY.
    if (message == WM_CREATE && lParam == -1) return -1;
    // Handed to the default procedure, which destroys the window and its controls, as
    // WindowsControlsAndTheirTexts checks.
    if (message == WM_CLOSE) return DefWindowProc(hwnd, message, wParam, lParam);
    return static_cast<LRESULT>(wParam * 2);
}

class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSEX wc = {sizeof(WNDCLASSEX), 0, CALLBACK_Recorder, nullptr, "TestWindow"};
        RegisterClassEx(&wc);   // once per process; later calls fail harmlessly
        std::lock_guard<std::mutex> lock(g_callLock);
        g_calls.clear();
    }
    // The id goes in the menu slot, which is where GetDlgItem finds a control by its number.
    static HWND Make(const char* caption = "main", HWND parent = nullptr, int id = 0)
    {
        return CreateWindowEx(0, "TestWindow", caption, 0, 0, 0, 640, 480, parent,
                              reinterpret_cast<void*>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
};

// A worker running a function once.
struct Worker {
    std::function<void()> body;
    // Polled by the pumps that wait for the body to finish; set only after the body has returned.
    std::atomic<bool> done{false};
    HANDLE handle = nullptr;
    DWORD id = 0;
    static unsigned Run(void* p)
    {
        auto* w = static_cast<Worker*>(p);
        w->body();
        w->done = true;
        return 0;
    }
    // body is initialised before BeginThread runs, so the new thread never sees an empty function.
    explicit Worker(std::function<void()> f) : body(std::move(f))
    {
        handle = BeginThread(Run, this, &id);
    }
    // Joins the thread; waiting on a handle a test has already waited on returns at once.
    ~Worker()
    {
        WaitForSingleObject(handle, INFINITE);
        CloseHandle(handle);
    }
};

// Each pump is a different kind of wait on the owner thread; the send must be served inside every
// one of them.
TEST_F(Messages, SendFromWorkerReturnsOnlyAfterTheOwnerRanTheHandler)
{
    // The owner serves sends in each of its waits.
    const std::vector<std::pair<const char*, std::function<void(Worker&)>>> pumps = {
        {"Sleep", [](Worker& w) { while (!w.done) Sleep(1); }},
        {"PeekMessage", [](Worker& w) { MSG m; while (!w.done) PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); }},
        {"GetMessage", [](Worker&) { MSG m; while (GetMessage(&m, nullptr, 0, 0) > 0 && m.message != WM_USER + 1) {} }},
        {"WaitForSingleObject", [](Worker& w) { WaitForSingleObject(w.handle, INFINITE); }},
    };
    DWORD mainId = GetCurrentThreadId();
    HWND hwnd = Make();
    ASSERT_NE(hwnd, nullptr);
    for (const auto& [name, pump] : pumps) {
        g_slowHandlerDone = false;
        std::atomic<LRESULT> result{0};
        std::atomic<bool> handlerDoneAtReturn{false};
        Worker worker([&] {
            result = SendMessage(hwnd, WM_USER + 9, 21, 0);
            handlerDoneAtReturn = g_slowHandlerDone.load();
            // Without this post the GetMessage pump would block forever, as nothing else ends its
            // loop.
            PostThreadMessage(mainId, WM_USER + 1, 0, 0);
        });
        pump(worker);
        WaitForSingleObject(worker.handle, INFINITE);
        EXPECT_EQ(result.load(), 42) << name;
        EXPECT_TRUE(handlerDoneAtReturn) << name;
        auto calls = Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().message, WM_USER + 9u) << name;
        EXPECT_EQ(calls.back().thread, mainId) << name;   // run by the owner, not the sender
        MSG m;
        // Drains the WM_USER + 1 left behind by the pumps that do not consume it, so a later
        // GetMessage pump does not stop on a stale one.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    DestroyWindow(hwnd);
}

TEST_F(Messages, SendsOnTheOwnerThreadCallTheProcedureDirectly)
{
    HWND hwnd = Make();
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 5, 0), 10);
    EXPECT_EQ(Calls().back().message, WM_USER);
    // A handle that names no window gives 0 rather than a call.
    EXPECT_EQ(SendMessage(reinterpret_cast<HWND>(0x1234), WM_USER, 5, 0), 0);
    DestroyWindow(hwnd);
}

TEST_F(Messages, SendsAreReleasedWhenTheWindowIsDestroyed)
{
    HWND hwnd = Make();
    std::atomic<bool> queued{false};
    std::atomic<LRESULT> result{-1};
    Worker worker([&] {
        queued = true;
        result = SendMessage(hwnd, WM_USER + 3, 1, 0);   // the owner never pumps
    });
    while (!queued) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);   // let the send reach the queue
    // The worker's send is still queued; destroying the window must release it with 0.
    EXPECT_TRUE(DestroyWindow(hwnd));
    WaitForSingleObject(worker.handle, INFINITE);
    EXPECT_EQ(result.load(), 0);
    // The pending WM_USER + 3 never reached the procedure.
    EXPECT_EQ(MessagesOf(hwnd), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));   // never ran
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
    // After destruction a new send from another thread also returns 0 at once instead of waiting.
    Worker later([&] { result = SendMessage(hwnd, WM_USER, 1, 0); });
    WaitForSingleObject(later.handle, INFINITE);
    EXPECT_EQ(result.load(), 0);
}

TEST_F(Messages, SendsToWindowsOfAnEndedThreadReturnAtOnce)
{
    std::atomic<HWND> hwnd{nullptr};
    {
        // The inner scope joins the worker, so its thread has ended before the checks below.
        Worker owner([&] { hwnd = Make("worker"); });
    }
    ASSERT_NE(hwnd.load(), nullptr);
    // A window goes away with the thread that made it.
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 4, 0), 0);
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
}

// Takes the clock for the thread that handles WM_USER, as a procedure showing frames would.
LRESULT TakeTheClockOnUser(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // As a frame shown by the procedure (a dialog over the game) does.
    if (message == WM_USER) HostSetClockDriver(GetCurrentThreadId());
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Messages, AProcedureThatShowedFramesDuringASendLeavesTheClockToTheSender)
{
    // The window's thread runs the program's own loop: a message, then a millisecond's sleep.
    HostSelect(HostKind::Headless);
    // The test thread drives the clock from 1000 before the owner loop starts.
    HostSetClockDriver(GetCurrentThreadId());
    HostSetVirtualTime(1000);
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<int> passes{0};
    std::atomic<bool> stop{false};
    Worker owner([&] {
        hwnd = CreateTestWindow("ClockTaker", TakeTheClockOnUser);
        while (!stop) {
            MSG m;
            if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
            ++passes;
            Sleep(1);
        }
    });
    ASSERT_TRUE(WaitUntilOrGuard([&] { return hwnd.load() != nullptr; }));
    // The owner's procedure takes the clock during this send; once the send returns, the driver
    // must again be the sender.
    SendMessage(hwnd, WM_USER, 0, 0);
    EXPECT_EQ(HostClockDriver(), GetCurrentThreadId());
    // The clock stands still until the sender sleeps, however many passes the loop makes.
    const int seen = passes;
    // Twenty passes of the owner's Sleep(1) must leave the virtual time at 1000, since only the
    // driver's sleeps advance it.
    EXPECT_TRUE(WaitUntilOrGuard([&] { return passes >= seen + 20; }));
    EXPECT_EQ(timeGetTime(), 1000u);
    stop = true;
    WaitForSingleObject(owner.handle, INFINITE);
    // Puts the driver back to 0 so the tests that follow are not tied to this thread.
    HostSetClockDriver(0);
}

// Written by one thread and read by the other; g_peerB is set before ready is raised, so the main
// thread reads it only after it exists.
HWND g_peerA = nullptr;
HWND g_peerB = nullptr;

TEST_F(Messages, TwoThreadsSendingToEachOtherDoNotDeadlock)
{
    g_peerA = Make("a");
    std::atomic<bool> ready{false};
    std::atomic<LRESULT> fromB{0};
    Worker b([&] {
        g_peerB = Make("b");
        ready = true;
        // This send waits for the main thread, which is itself waiting on its send to b; each
        // serves the other's send within its own wait: 3 gives 6, 4 gives 8.
        fromB = SendMessage(g_peerA, WM_USER, 3, 0);
        // One more wait in which b can serve the main thread's send if it arrives after b's own
        // send returned.
        Sleep(1);
    });
    while (!ready) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(SendMessage(g_peerB, WM_USER, 4, 0), 8);   // b serves it while its own send waits
    WaitForSingleObject(b.handle, INFINITE);
    EXPECT_EQ(fromB.load(), 6);
    // b's window went with its thread, so only a is destroyed here.
    DestroyWindow(g_peerA);
}

TEST_F(Messages, PostedWindowMessagesGoToTheOwnersQueue)
{
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<DWORD> dispatchedOn{0};
    Worker owner([&] {
        hwnd = Make("worker");
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0) > 0) {
            if (m.message == WM_USER + 2) dispatchedOn = GetCurrentThreadId();
            DispatchMessage(&m);
        }
        DestroyWindow(hwnd);
    });
    while (!hwnd) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(PostMessage(hwnd, WM_USER + 2, 7, 8));
    // WM_QUIT makes GetMessage return 0, ending the owner's loop so it destroys its window and the
    // worker can be joined.
    EXPECT_TRUE(PostThreadMessage(owner.id, WM_QUIT, 0, 0));
    WaitForSingleObject(owner.handle, INFINITE);
    EXPECT_EQ(dispatchedOn.load(), owner.id);
    EXPECT_EQ(MessagesOf(hwnd), (std::vector<UINT>{WM_CREATE, WM_USER + 2, WM_DESTROY}));
}

TEST_F(Messages, PeekFiltersAndQuitComesAfterPostedMessages)
{
    HWND hwnd = Make();
    PostMessage(hwnd, WM_USER + 1, 1, 0);
    MSG m;
    // The range excludes WM_USER + 1, so nothing is returned and the message stays queued.
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER + 5, WM_USER + 6, PM_REMOVE));
    // Posted before the thread message below, yet the later checks show it is delivered after
    // every posted message.
    PostQuitMessage(3);
    PostMessage(nullptr, WM_USER + 2, 2, 0);   // a thread message to oneself
    // PM_NOREMOVE leaves the message queued for the GetMessage below.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 2u);
    // An hwnd filter passes over the earlier thread message and returns the window's own.
    ASSERT_TRUE(PeekMessage(&m, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    EXPECT_EQ(m.hwnd, hwnd);
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_USER + 2u);
    EXPECT_EQ(m.hwnd, nullptr);
    // WM_QUIT makes GetMessage return 0 and carries the exit code 3 in wParam.
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    // A handle that names no window makes GetMessage fail with -1.
    EXPECT_EQ(GetMessage(&m, reinterpret_cast<HWND>(0x1234), 0, 0), -1);
    DestroyWindow(hwnd);
}

TEST_F(Messages, AnInvalidatedWindowIsPaintedAfterItsOtherMessagesUntilValidated)
{
    HWND hwnd = Make();
    HWND other = Make("other");
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) << "a new window is not due a paint";
    ASSERT_TRUE(InvalidateRect(hwnd, nullptr, 0));
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u) << "posted messages come first";
    EXPECT_FALSE(PeekMessage(&m, other, 0, 0, PM_NOREMOVE)) << "only the invalidated window is due";
    // Taken, even removed, the paint stays due while the procedure leaves the window as it is.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.message, WM_PAINT);
        EXPECT_EQ(m.hwnd, hwnd);
    }
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, 0, 0, QS_ALLINPUT), WAIT_OBJECT_0) << "a due paint ends a wait";
    // The default answer to WM_PAINT validates the window, so no paint is due afterwards.
    DefWindowProc(hwnd, WM_PAINT, 0, 0);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) << "the default answer validated it";
    InvalidateRect(hwnd, nullptr, 0);
    ValidateRect(hwnd, nullptr);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    InvalidateRect(hwnd, nullptr, 0);
    // Invalidated and then destroyed: the due paint must go with the window.
    DestroyWindow(hwnd);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) << "a destroyed window is not painted";
    EXPECT_FALSE(InvalidateRect(hwnd, nullptr, 0));
    DestroyWindow(other);
}

// A script's keys of frame 0 come before the program has made its window: they wait for it.
TEST_F(Messages, KeyMessagesWithNoWindowToTakeThemGoToTheNextWindowThatDoes)
{
    // With no key window set, the keys posted next have nowhere to go and are held.
    HostSetKeyMessageWindow(nullptr);
    HostPostKeyMessage(VK_ESCAPE, true);
    HostPostKeyMessage(VK_ESCAPE, false);
    // Making a window takes up the held keys, in the order they were posted.
    HWND hwnd = Make();
    ASSERT_EQ(HostKeyMessageWindow(), hwnd);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_ESCAPE));
    ASSERT_TRUE(PeekMessage(&m, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYUP);
    // From then on they go straight to that window, and nothing waits for another.
    HostPostKeyMessage('A', true);
    ASSERT_TRUE(PeekMessage(&m, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('A'));
    EXPECT_FALSE(PeekMessage(&m, hwnd, 0, 0, PM_REMOVE));
    DestroyWindow(hwnd);
    HWND next = Make();
    // The keys were all delivered to the first window, so a later window finds none.
    EXPECT_FALSE(PeekMessage(&m, next, 0, 0, PM_REMOVE));
    DestroyWindow(next);
}

TEST_F(Messages, WindowsControlsAndTheirTexts)
{
    // "表示" in code page 932: its first trail byte is a backslash.
    const char caption[] = "\x95\x5C\x8E\xA6";
    // An unregistered class gives no window.
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    HWND main = Make(caption);
    ASSERT_NE(main, nullptr);
    // SetUp cleared the record, so main's WM_CREATE is the first call.
    EXPECT_EQ(Calls().front().message, WM_CREATE);
    HWND edit = Make("abcdef", main, 101);
    HWND button = Make("OK", main, 102);
    EXPECT_EQ(GetDlgItem(main, 101), edit);
    EXPECT_EQ(GetDlgItem(main, 102), button);
    EXPECT_EQ(GetDlgItem(main, 103), nullptr);

    char buffer[16];
    // A buffer of 4 holds 3 characters plus the terminator, and the count returned excludes the
    // terminator.
    EXPECT_EQ(GetDlgItemText(main, 101, buffer, 4), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_TRUE(SetDlgItemText(main, 101, "xy"));
    EXPECT_EQ(GetDlgItemText(main, 101, buffer, 16), 2u);
    EXPECT_STREQ(buffer, "xy");
    // An id with no control returns 0 and still leaves an empty string in the buffer.
    EXPECT_EQ(GetDlgItemText(main, 999, buffer, 16), 0u);
    EXPECT_STREQ(buffer, "");
    // The count is in bytes: two code-page characters give 4, and the backslash trail byte is kept
    // as part of its character.
    EXPECT_EQ(GetWindowText(main, buffer, 16), 4);
    EXPECT_STREQ(buffer, caption);

    // The class name matches without regard to case.
    EXPECT_EQ(FindWindow("testwindow", caption), main);
    EXPECT_EQ(FindWindow(nullptr, caption), main);
    EXPECT_EQ(FindWindow("TestWindow", "abcdef"), nullptr);   // controls are not top-level
    EXPECT_TRUE(SetWindowText(main, "title"));
    EXPECT_EQ(FindWindow("TestWindow", "title"), main);

    EXPECT_EQ(GetActiveWindow(), main);
    std::atomic<HWND> workerActive{main};
    // The active window is per thread; a worker that made no window sees null.
    Worker worker([&] { workerActive = GetActiveWindow(); });
    WaitForSingleObject(worker.handle, INFINITE);
    EXPECT_EQ(workerActive.load(), nullptr);
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(main, &pid), GetCurrentThreadId());
    EXPECT_NE(pid, 0u);

    // Closing through the default procedure destroys the window and its controls.
    EXPECT_EQ(SendMessage(main, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_NE(GetActiveWindow(), main);
    std::vector<HWND> destroyed;
    for (auto& c : Calls())
        if (c.message == WM_DESTROY) destroyed.push_back(c.hwnd);
    // WM_DESTROY reaches the parent first, then its controls in the order they were made.
    EXPECT_EQ(destroyed, (std::vector<HWND>{main, edit, button}));
}

TEST_F(Messages, CreationRefusedByTheProcedureGivesNoWindow)
{
    HWND hwnd = CreateWindowEx(0, "TestWindow", "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                               reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
    EXPECT_EQ(hwnd, nullptr);
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].message, WM_CREATE);
    EXPECT_EQ(calls[1].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(calls[0].hwnd));
}

TEST_F(Messages, OnlyTheOwnerDestroysAWindow)
{
    HWND hwnd = Make();
    std::atomic<BOOL> destroyed{1};
    // A thread that does not own the window cannot destroy it; the window stays valid.
    Worker worker([&] { destroyed = DestroyWindow(hwnd); });
    WaitForSingleObject(worker.handle, INFINITE);
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(DestroyWindow(hwnd));
    // A second destroy by the owner fails, since the handle no longer names a window.
    EXPECT_FALSE(DestroyWindow(hwnd));
}

std::atomic<int> g_pumpCalls{0};

// Posts only on the third call, so WaitMessage must keep running the pump until something arrives.
void PostOnThirdCall()
{
    if (++g_pumpCalls == 3) PostThreadMessage(GetCurrentThreadId(), WM_USER + 7, 0, 0);
}

TEST_F(Messages, HostEventPumpFeedsTheQueueOfItsOwnThread)
{
    g_pumpCalls = 0;
    KernelSetEventPump(PostOnThirdCall);
    EXPECT_TRUE(WaitMessage());   // runs the pump until it has posted
    EXPECT_EQ(g_pumpCalls.load(), 3);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 7u);
    Worker other([] { MSG n; PeekMessage(&n, nullptr, 0, 0, PM_REMOVE); });   // not its thread
    WaitForSingleObject(other.handle, INFINITE);
    // The main thread's wait for the worker ran the pump again, raising the count past 3.
    int calls = g_pumpCalls;
    KernelSetEventPump(nullptr);
    // With the pump removed this peek must leave the count unchanged.
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    EXPECT_GT(calls, 3);   // the wait for the worker ran it too
    EXPECT_EQ(g_pumpCalls.load(), calls);   // removed: no longer run

    // Without a pump, a post from another thread ends the wait.
    DWORD self = GetCurrentThreadId();
    Worker poster([&] { PostThreadMessage(self, WM_USER + 8, 0, 0); });
    EXPECT_TRUE(WaitMessage());
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 8u);
}

// g_pumpDepth counts nested runs of the pump; g_pumpDeepest keeps the highest depth seen.
std::atomic<int> g_pumpDepth{0};
std::atomic<int> g_pumpDeepest{0};

void PumpThatPeeks()
{
    int depth = ++g_pumpDepth;
    g_pumpDeepest = std::max(g_pumpDeepest.load(), depth);
    MSG m;
    // This peek would run the pump again if the layer allowed nesting, raising the depth to 2.
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);   // a pump may use the message calls itself
    --g_pumpDepth;
}

TEST_F(Messages, EventPumpIsNotRunFromInsideItself)
{
    KernelSetEventPump(PumpThatPeeks);
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    Sleep(1);
    KernelSetEventPump(nullptr);
    // A deepest depth of 1 means the pump never ran from inside itself.
    EXPECT_EQ(g_pumpDeepest.load(), 1);
}

}  // namespace
