#include "core/Thread.h"

#include "core/Log.h"
#include "platform/win/LongStep.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinTime.h"

namespace {

constexpr int ExitPollLimit = 200;
// A resume that keeps failing means the handle is no longer a thread we can reach.
constexpr int ResumeRetryLimit = 1000;
// Every thread of the program takes its stop within a step (one read of a picture, one buffer of
// a stage file), which takes a second or two at most even for a picture of many megabytes on a
// busy machine. One that still runs after this long is stuck for good: it is given up, so that
// the program can at least end.
constexpr DWORD ExitLastResortMs = 30000;

// The thread object whose thread this is; null on threads no thread object started.
thread_local cThread* t_lpCurrentThread = nullptr;

}  // namespace

cThread::cThread() : m_dwThreadId(0), m_hThread(nullptr), m_bStopRequested(0), m_bStopAhead(0), m_lpfnRoutine(nullptr), m_lpArgument(nullptr)
{
}

cThread::~cThread()
{
    Exit();
}

unsigned cThread::ThreadEntry(void* lpThis)
{
    cThread* lpThread = static_cast<cThread*>(lpThis);
    t_lpCurrentThread = lpThread;
    return lpThread->m_lpfnRoutine(lpThread->m_lpArgument);
}

const cThread* cThread::Current()
{
    return t_lpCurrentThread;
}

void cThread::RequestStop()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_hThread.load() == nullptr) m_bStopAhead = 1;
    m_bStopRequested = 1;
}

bool cThread::StopRequested()
{
    return t_lpCurrentThread != nullptr && t_lpCurrentThread->m_bStopRequested.load() != 0;
}

bool cThread::Start(THREAD_START_ROUTINE routine, void* argument)
{
    if (StopRequested()) return false;
    // The platform's long steps (a picture read in pieces) give up as soon as this thread is asked to stop.
    SetLongStepStopQuery(&cThread::StopRequested);
    // Held until the handle is out: a stop asked meanwhile from another thread finds the new
    // thread running and holds for it; one asked before is taken over whole.
    std::lock_guard<std::mutex> lock(m_Lock);
    m_bStopRequested = m_bStopAhead;
    m_lpfnRoutine = routine;
    m_lpArgument = argument;
    DWORD id = 0;
    HANDLE handle = routine != nullptr ? BeginThread(&cThread::ThreadEntry, this, &id) : nullptr;
    m_dwThreadId = handle != nullptr ? id : 0;
    m_hThread = handle;
    // A stop asked before a start that failed still waits for the thread that starts next.
    if (handle != nullptr) m_bStopAhead = 0;
    return handle != nullptr;
}

void cThread::Release(HANDLE handle)
{
    m_hThread.compare_exchange_strong(handle, nullptr);
}

void cThread::Join()
{
    HANDLE handle = m_hThread.load();
    if (handle == nullptr) return;
    while (WaitForSingleObject(handle, 0) == WAIT_TIMEOUT) {
        // A thread that is asked to stop while it waits here stops the other as Exit does.
        if (StopRequested()) {
            Exit();
            return;
        }
        Sleep(1);
    }
    CloseHandle(handle);
    Release(handle);
}

bool cThread::Suspend()
{
    HANDLE handle = m_hThread.load();
    if (handle == nullptr) return true;
    return SuspendThread(handle) != 0xFFFFFFFFu;
}

bool cThread::Resume()
{
    HANDLE handle = m_hThread.load();
    if (handle == nullptr) return true;
    return ResumeThread(handle) != 0xFFFFFFFFu;
}

void cThread::Exit()
{
    HANDLE handle = nullptr;
    DWORD dwThreadId = 0;
    {
        // A thread being started is stopped once its start is done.
        std::lock_guard<std::mutex> lock(m_Lock);
        handle = m_hThread.load();
        if (handle == nullptr) return;
        dwThreadId = m_dwThreadId;
        m_bStopRequested = 1;
    }
    // A thread suspended once must run again to take its quit message.
    for (int tries = 0; ResumeThread(handle) == 0xFFFFFFFFu && tries < ResumeRetryLimit; ++tries) {
    }
    WriteTraceLogF("Exit A");
    PostThreadMessage(dwThreadId, WM_QUIT, 0, 0);
    WriteTraceLogF("Exit B");
    WriteTraceLogF("Exit C");
    // A thread ended by force would leave the program's state half changed under it, so Exit
    // waits for the thread to end; only one stuck for ExitLastResortMs is ended by force. The quit
    // message is repeated, since a nested loop of the thread may have taken one.
    const DWORD dwStart = GetTickCount();
    int polls = 0;
    while (WaitForSingleObject(handle, 0) == WAIT_TIMEOUT) {
        Sleep(1);
        PostThreadMessage(dwThreadId, WM_QUIT, 0, 0);
        if (++polls == ExitPollLimit) {
            // Still running: either deep in a long step, or suspended more than once, and then it
            // would never take the quit message. Every suspension is lifted.
            WriteTraceLogF("Exit: thread %u still runs after %d polls", static_cast<unsigned>(dwThreadId), polls);
            for (DWORD n = ResumeThread(handle); n != 0xFFFFFFFFu && n > 1; n = ResumeThread(handle)) {
            }
        }
        if (polls >= ExitPollLimit && GetTickCount() - dwStart >= ExitLastResortMs) {
            WriteReportTrace("Exit: thread %u does not end", static_cast<unsigned>(dwThreadId));
            TerminateThread(handle, 0);
        }
    }
    WriteTraceLogF("Exit D");
    CloseHandle(handle);
    Release(handle);
    WriteTraceLogF("Exit E");
}
