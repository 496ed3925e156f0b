#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"
#include "core/Random.h"
#include "core/Thread.h"
#include "platform/host/Host.h"
#include "platform/win/WinMessage.h"

namespace {

class ThreadTest : public CoreTest {};

// A thread routine that keeps the contract: peek at its own queue, return on WM_QUIT.
struct LoopState {
    std::atomic<int> quits{0};
    std::atomic<int> loops{0};
};

unsigned MessageLoop(void* argument)
{
    auto* state = static_cast<LoopState*>(argument);
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ++state->quits;
                return 0;
            }
        }
        ++state->loops;
        Sleep(1);
    }
}

unsigned ReturnAtOnce(void* argument)
{
    ++*static_cast<std::atomic<int>*>(argument);
    return 0;
}

TEST_F(ThreadTest, NeverStartedObjectJoinsAndExitsAtOnce)
{
    cThread thread;
    thread.Join();
    thread.Exit();
    EXPECT_EQ(thread.m_hThread.load(), nullptr);
    EXPECT_TRUE(thread.Suspend());
    EXPECT_TRUE(thread.Resume());
}

TEST_F(ThreadTest, ExitStopsALoopingThreadWithItsQuitMessage)
{
    LoopState state;
    cThread thread;
    ASSERT_TRUE(thread.Start(MessageLoop, &state));
    EXPECT_NE(thread.m_hThread.load(), nullptr);
    thread.Exit();
    EXPECT_EQ(thread.m_hThread.load(), nullptr);
    EXPECT_EQ(state.quits.load(), 1);
    // The object can start again.
    ASSERT_TRUE(thread.Start(MessageLoop, &state));
    thread.Exit();
    EXPECT_EQ(state.quits.load(), 2);
}

TEST_F(ThreadTest, JoinWaitsForTheRoutineToReturn)
{
    std::atomic<int> runs{0};
    cThread thread;
    ASSERT_TRUE(thread.Start(ReturnAtOnce, &runs));
    thread.Join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(thread.m_hThread.load(), nullptr);
    // Exit on an ended thread returns without waiting.
    ASSERT_TRUE(thread.Start(ReturnAtOnce, &runs));
    while (WaitForSingleObject(thread.m_hThread.load(), 0) == WAIT_TIMEOUT) Sleep(1);
    thread.Exit();
    EXPECT_EQ(runs.load(), 2);
}

TEST_F(ThreadTest, ThreadSuspendedOnceIsResumedByExit)
{
    LoopState state;
    cThread thread;
    ASSERT_TRUE(thread.Start(MessageLoop, &state));
    ASSERT_TRUE(thread.Suspend());
    thread.Exit();
    EXPECT_EQ(state.quits.load(), 1);
    EXPECT_EQ(thread.m_hThread.load(), nullptr);
}

// A thread cannot be ended by force here, so one that the single resume leaves suspended has
// every suspension lifted once the polls are over, and ends on its quit message.
TEST_F(ThreadTest, ThreadSuspendedTwiceEndsOnItsQuitMessageAfterThePolls)
{
    LoopState state;
    cThread thread;
    ASSERT_TRUE(thread.Start(MessageLoop, &state));
    while (state.loops.load() == 0) Sleep(1);
    ASSERT_TRUE(thread.Suspend());
    ASSERT_TRUE(thread.Suspend());
    thread.Exit();
    EXPECT_EQ(thread.m_hThread.load(), nullptr);
    EXPECT_EQ(state.quits.load(), 1);
}

// A long step (a stage being set up) that looks neither at its queue nor at the stop request for
// longer than the polls last: Exit waits for it instead of leaving it running.
unsigned LongStepThenReturn(void* argument)
{
    usleep(700000);
    ++*static_cast<std::atomic<int>*>(argument);
    return 0;
}

TEST_F(ThreadTest, ExitWaitsForAThreadInALongStep)
{
    testing::internal::CaptureStderr();
    std::atomic<int> finished{0};
    cThread thread;
    ASSERT_TRUE(thread.Start(LongStepThenReturn, &finished));
    thread.Exit();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(finished.load(), 1) << "Exit returned while the thread still ran";
    EXPECT_EQ(thread.m_hThread.load(), nullptr);
    EXPECT_EQ(errors.find("given up"), std::string::npos) << errors;
}

// Long steps look at the stop request of their own thread object: it is set by Exit, seen only on
// that object's thread, and cleared by the next start.
struct StopState {
    std::atomic<int> seenAtStart{-1};
    std::atomic<int> stopped{0};
};

unsigned StepUntilStopped(void* argument)
{
    auto* state = static_cast<StopState*>(argument);
    state->seenAtStart = cThread::StopRequested() ? 1 : 0;
    while (!cThread::StopRequested()) usleep(100);
    ++state->stopped;
    return 0;
}

TEST_F(ThreadTest, ExitSetsTheStopRequestThatTheThreadsOwnStepsSee)
{
    EXPECT_FALSE(cThread::StopRequested()) << "a thread no thread object started";
    for (int round = 1; round <= 2; ++round) {
        StopState state;
        cThread thread;
        ASSERT_TRUE(thread.Start(StepUntilStopped, &state));
        while (state.seenAtStart.load() < 0) usleep(100);
        EXPECT_EQ(state.seenAtStart.load(), 0) << "round " << round;
        thread.Exit();
        EXPECT_EQ(state.stopped.load(), 1) << "round " << round;
    }
    EXPECT_FALSE(cThread::StopRequested());
}

// One object started again and again: the stop that Exit left for the thread it stopped is gone at
// the next start, but a stop asked while the object ran no thread (a close that came before the
// thread's start) holds for the thread it starts next, and only for that one.
TEST_F(ThreadTest, AStopAskedBeforeTheStartHoldsForTheNextThreadOnly)
{
    struct Round {
        const char* what;
        bool bAskFirst;
        int seenAtStart;
    };
    cThread thread;
    for (const Round& round : {Round{"first start", false, 0}, Round{"start after an Exit", false, 0},
                               Round{"stop asked before the start", true, 1}, Round{"the start after that", false, 0}}) {
        SCOPED_TRACE(round.what);
        StopState state;
        if (round.bAskFirst) thread.RequestStop();
        ASSERT_TRUE(thread.Start(StepUntilStopped, &state));
        while (state.seenAtStart.load() < 0) usleep(100);
        EXPECT_EQ(state.seenAtStart.load(), round.seenAtStart);
        thread.Exit();
        EXPECT_EQ(state.stopped.load(), 1);
    }
}

// Notes whether the stop was asked, then waits for it; ten seconds stand for "never", so that a
// lost stop fails the test instead of hanging it.
unsigned StepUntilStoppedOrGiveUp(void* argument)
{
    auto* state = static_cast<StopState*>(argument);
    state->seenAtStart = cThread::StopRequested() ? 1 : 0;
    for (int i = 0; i < 100000 && !cThread::StopRequested(); ++i) usleep(100);
    state->stopped = cThread::StopRequested() ? 1 : 0;
    return 0;
}

unsigned NoteTheStopAndReturn(void* argument)
{
    static_cast<StopState*>(argument)->seenAtStart = cThread::StopRequested() ? 1 : 0;
    return 0;
}

// A close asks every thread object to stop from the window's thread, and stops them, while a game
// thread may be starting one of them. Whenever the stop comes (before, during or after the start),
// the thread that the start starts sees it and ends; and the stop is not carried over to the
// object's next thread, which starts unasked.
TEST_F(ThreadTest, AStopFromAnotherThreadDuringAStartHoldsForThatThreadAndNoOther)
{
    constexpr int kRounds = 2000;
    cThread thread;
    std::atomic<int> released{0};   // the round the stopper may stop
    std::atomic<int> stopped{0};    // the last round it has stopped
    std::thread stopper([&] {
        for (int round = 1; round <= kRounds; ++round) {
            while (released.load() < round) std::this_thread::yield();
            // The close order: every object is asked to stop, then each is stopped.
            thread.RequestStop();
            thread.Exit();
            stopped = round;
        }
    });
    int nLost = 0, nCarried = 0;
    for (int round = 1; round <= kRounds; ++round) {
        StopState state;
        released = round;
        thread.Start(StepUntilStoppedOrGiveUp, &state);
        while (stopped.load() < round) std::this_thread::yield();
        thread.Join();
        if (state.stopped.load() != 1) ++nLost;

        StopState next;
        if (thread.Start(NoteTheStopAndReturn, &next)) thread.Join();
        if (next.seenAtStart.load() != 0) ++nCarried;
    }
    stopper.join();
    EXPECT_EQ(nLost, 0) << "stops lost in " << kRounds << " rounds";
    EXPECT_EQ(nCarried, 0) << "stops carried over to the next thread in " << kRounds << " rounds";
}

// A thread that waits in Join for another when it is asked to stop passes the request on, and a
// thread being stopped starts no other.
struct JoinState {
    cThread inner;
    LoopState innerLoop;
    std::atomic<int> joined{0};
    std::atomic<int> restarted{-1};
};

unsigned StartAndJoin(void* argument)
{
    auto* state = static_cast<JoinState*>(argument);
    if (!state->inner.Start(MessageLoop, &state->innerLoop)) return 0;
    state->inner.Join();
    ++state->joined;
    state->restarted = state->inner.Start(MessageLoop, &state->innerLoop) ? 1 : 0;
    state->inner.Join();
    return 0;
}

TEST_F(ThreadTest, AThreadStoppedWhileItJoinsStopsTheThreadItWaitsFor)
{
    testing::internal::CaptureStderr();
    JoinState state;
    cThread outer;
    ASSERT_TRUE(outer.Start(StartAndJoin, &state));
    while (state.innerLoop.loops.load() == 0) Sleep(1);
    outer.Exit();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(state.joined.load(), 1);
    EXPECT_EQ(state.innerLoop.quits.load(), 1);
    EXPECT_EQ(state.restarted.load(), 0);
    EXPECT_EQ(state.inner.m_hThread.load(), nullptr);
    EXPECT_EQ(errors.find("given up"), std::string::npos) << errors;
}

TEST_F(ThreadTest, FailedStartLeavesNoThread)
{
    HostArmFault(HostFault::ThreadCreate);
    std::atomic<int> runs{0};
    cThread thread;
    EXPECT_FALSE(thread.Start(ReturnAtOnce, &runs));
    EXPECT_EQ(thread.m_hThread.load(), nullptr);
    thread.Join();
    EXPECT_EQ(runs.load(), 0);
}

// A stop asked before a start that fails was taken by no thread: it holds for the next one.
TEST_F(ThreadTest, AStopAskedBeforeAFailedStartHoldsForTheThreadStartedNext)
{
    cThread thread;
    thread.RequestStop();
    HostArmFault(HostFault::ThreadCreate);
    std::atomic<int> runs{0};
    ASSERT_FALSE(thread.Start(ReturnAtOnce, &runs));
    StopState state;
    ASSERT_TRUE(thread.Start(NoteTheStopAndReturn, &state));
    thread.Join();
    EXPECT_EQ(state.seenAtStart.load(), 1);
}

// Every thread has its own generator, starting at 1.
unsigned DrawThree(void* argument)
{
    auto* out = static_cast<std::vector<int>*>(argument);
    for (int i = 0; i < 3; ++i) out->push_back(GameRand());
    return 0;
}

TEST_F(ThreadTest, EveryThreadStartsItsOwnGeneratorAtOne)
{
    GameSrand(12345);
    int mainFirst = GameRand();
    std::vector<int> a, b;
    cThread first, second;
    ASSERT_TRUE(first.Start(DrawThree, &a));
    ASSERT_TRUE(second.Start(DrawThree, &b));
    first.Join();
    second.Join();
    EXPECT_EQ(a, (std::vector<int>{41, 18467, 6334}));
    EXPECT_EQ(b, (std::vector<int>{41, 18467, 6334}));
    GameSrand(12345);
    EXPECT_EQ(GameRand(), mainFirst) << "the other threads did not disturb this one";
}

}  // namespace
