#pragma once
// A worker thread: start, join, suspend, resume and exit. Exit asks the thread to stop: it marks
// the stop request that the thread's long steps look at, posts WM_QUIT every millisecond, and
// waits until the thread has ended (one still running after 30 seconds is ended by force).
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/win/WinTypes.h"
#include "platform/win/WinThread.h"

class cThread {
public:
    cThread();
    ~cThread();
    cThread(const cThread&) = delete;
    cThread& operator=(const cThread&) = delete;

    bool Start(THREAD_START_ROUTINE routine, void* argument);
    // Waits until the thread has ended. A calling thread that is asked to stop meanwhile passes
    // the request on, so that a stop never waits on a thread that nobody told.
    void Join();
    bool Suspend();
    bool Resume();
    void Exit();

    // Marks the stop request without waiting (Exit marks it too). Start clears the request that an
    // Exit left for the thread it stopped, so that the object can run again; a request made while
    // the object had no thread (a close that came before the thread's start) holds for the thread
    // it starts next. A close asks from the window's thread while a game thread may be starting
    // the object: a request made during Start holds for the thread that Start starts, and only for
    // that one.
    void RequestStop();
    // True on a thread started by a thread object whose stop has been asked for: its long steps
    // return early, its waits give up, and it starts no other thread. False on every other thread.
    static bool StopRequested();
    // The thread object whose thread calls; null on threads no thread object started.
    static const cThread* Current();

    std::atomic<DWORD> m_dwThreadId;
    std::atomic<HANDLE> m_hThread;

private:
    static unsigned ThreadEntry(void* lpThis);
    // The object lets go of the thread it held, unless another Join or Exit has done so already
    // (and a start since may have given it a new one).
    void Release(HANDLE handle);

    // Start, RequestStop and Exit's look at the handle exclude each other, so that a stop asked
    // from another thread is never half taken by a start. Never held while waiting.
    std::mutex m_Lock;
    std::atomic<int32_t> m_bStopRequested;
    int32_t m_bStopAhead;   // with m_Lock; asked while no thread ran: kept by the next Start

    THREAD_START_ROUTINE m_lpfnRoutine;
    void* m_lpArgument;
};
