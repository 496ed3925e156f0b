#pragma once
// The layer's own state behind threads, message queues and windows. Used by the layer only
// (platform/win); game code uses WinThread.h and WinMessage.h.
//
// One lock guards it all and one condition variable announces every change (a post, a send, a
// thread's end, a resume, a destroyed window); waiters re-check what they wait for. The program
// has a handful of threads, so this stays cheap and is easy to reason about.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

// A message sent to a window of another thread, waiting until the owner has run the procedure.
// A send with a call instead of a window (hwnd null) runs that call on the thread that serves it:
// the layer's way of doing work on the thread that owns it (a message box on the window's thread).
struct KernelSend {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    std::function<LRESULT()> call{};
    // The sender, when it drove the headless clock as it sent: a procedure that takes the clock
    // meanwhile (by showing frames) gives it back as the send is done. 0: none.
    DWORD clockBack = 0;
};

struct KernelThread {
    DWORD id = 0;
    std::deque<MSG> queue;                               // posted messages
    std::deque<std::shared_ptr<KernelSend>> sends;       // sends to this thread's windows
    bool quitPosted = false;                             // PostQuitMessage
    int quitCode = 0;
    DWORD suspendCount = 0;
    bool ended = false;    // the routine returned, or the thread was given up
    bool givenUp = false;  // TerminateThread: stops for good at its next call into the layer
    bool parked = false;   // a given-up thread that has stopped in the layer
    void (*eventPump)() = nullptr;   // see KernelSetEventPump
    bool inEventPump = false;
    // For KernelAwaitRest: how many messages were ever posted to the thread, how many of them it
    // had taken when it last came to rest, and how many threads wait for that.
    uint64_t postCount = 0;
    uint64_t restAfterPost = 0;
    int restWatchers = 0;
    // The headless clock's driver that lent this thread the clock while it waited for it (see
    // WaitForSingleObject); the clock goes back to it when this thread ends. 0: none.
    DWORD clockLender = 0;
};

struct KernelWindow {
    HWND handle = nullptr;
    WNDPROC proc = nullptr;
    std::string className;
    std::string text;
    std::shared_ptr<KernelThread> owner;
    HWND parent = nullptr;
    int id = 0;
    DWORD style = 0;           // as created
    RECT created{};            // the rectangle asked for at creation (a child's: in its parent's client area)
    bool needsPaint = false;   // invalidated and not yet validated: WM_PAINT is due
    bool destroying = false;   // DestroyWindow has begun: sends from other threads return 0
};

// This process's hold on a named mutex (WinProcess.cpp); it lets go when destroyed.
struct KernelMutexEntry;

// A named mutex opened by this process. Its holders are found through its lock file's path; this
// process's handles on one name share one entry.
struct KernelMutex {
    std::string path;   // the lock file; empty for an unnamed mutex
    std::shared_ptr<KernelMutexEntry> entry;   // none when another copy held the name and none could be taken
    DWORD entryError = ERROR_SUCCESS;          // why none could be taken
    bool owned = false;
};

// What a handle stands for: a thread, a mutex or a process.
struct KernelHandle {
    std::shared_ptr<KernelThread> thread;
    std::shared_ptr<KernelMutex> mutex;
    int process = 0;
};

struct Kernel {
    std::mutex lock;
    std::condition_variable changed;
    std::map<DWORD, std::shared_ptr<KernelThread>> threadsById;   // threads that can take posts
    std::map<uintptr_t, KernelHandle> handles;
    std::map<uintptr_t, int> otherCopyWindows;   // stand-ins for other processes' windows, by pid
    std::map<uintptr_t, std::shared_ptr<KernelWindow>> windows;   // in creation order
    std::map<std::string, WNDPROC> classes;                       // by lower-case name
    DWORD nextThreadId = 0x400;
    uintptr_t nextHandle = 0x1000;
    uintptr_t nextWindow = 0x10000;
    uintptr_t nextOtherCopyWindow = 0x7F000000;
    ATOM nextAtom = 0xC000;
};

using KernelLock = std::unique_lock<std::mutex>;
using KernelDeadline = std::optional<std::chrono::steady_clock::time_point>;

Kernel& TheKernel();
HANDLE KernelAddHandle(KernelHandle handle);   // lock held
KernelHandle* KernelFindHandle(HANDLE handle);  // lock held; null for an unknown handle

// The calling thread's record; a thread not started by BeginThread gets one on first use.
// The lock must be held.
KernelThread& KernelSelf(KernelLock& lock);
std::shared_ptr<KernelThread> KernelSelfShared(KernelLock& lock);
void KernelAdoptThread(const std::shared_ptr<KernelThread>& thread);   // at a new thread's start

// The host's event pump for the calling thread (the thread of the host window): its message
// calls and waits run it, with the lock released, so that host events become messages; a
// blocking wait runs it every few milliseconds. Null removes it.
void KernelSetEventPump(void (*pump)());
// Runs the calling thread's pump, if any (lock held on entry and exit).
void KernelRunEventPump(KernelLock& lock, KernelThread& self);

// Every blocking call of the layer runs through these (lock held):
// blocks while the calling thread is suspended; stops a given-up thread for good.
void KernelCheckpoint(KernelLock& lock, KernelThread& self);
// Runs the procedures (or calls) of sends waiting for the calling thread, releasing the lock
// around each; a sender that drove the headless clock drives it again once its send is done
// (KernelSend::clockBack).
void KernelServeSends(KernelLock& lock, KernelThread& self);
// Waits until done() holds, serving sends meanwhile; false when the deadline passes first.
// With a poll interval, done() is also tested that often (for changes nobody announces).
bool KernelWait(KernelLock& lock, KernelThread& self, const std::function<bool()>& done,
                KernelDeadline deadline,
                std::optional<std::chrono::milliseconds> poll = std::nullopt);

// The calling thread has taken everything posted to it and is about to wait or sleep: it has
// come to rest (lock held).
void KernelNoteRest(KernelThread& self);
// Waits until the thread has taken every message posted to it so far and come to rest after
// them, or has ended, or something is posted to the caller; serves the caller's sends meanwhile
// (lock held).
void KernelAwaitRest(KernelLock& lock, KernelThread& self, const std::shared_ptr<KernelThread>& thread);

// A thread has ended (or was given up): it takes no more posts, its windows are gone, every send
// to them, pending or later, returns 0, and a headless clock it was lent goes back to its lender.
void KernelThreadEnded(KernelThread& thread);
[[noreturn]] void KernelPark(KernelLock& lock, KernelThread& self);   // a given-up thread stops here

std::shared_ptr<KernelWindow> KernelFindWindow(HWND hwnd);   // null when gone; lock held
// Class names compare without regard to the case of ASCII letters: the lower-case form.
std::string KernelLowerAscii(const char* text);

// The single running copy (WinProcess.cpp); lock held.
void KernelCloseMutex(KernelMutex& mutex);
bool KernelProcessEnded(int processId);
// A stand-in window for the top-level window of the class (any class when null) of a copy running
// in another process that holds one of the named mutexes this process has opened; null when no
// such process has a window of that class.
HWND KernelFindOtherCopyWindow(const char* className);
int KernelOtherCopyProcess(HWND hwnd);   // its process id, 0 when hwnd is not such a window
// Tells the other processes that hold this process's named mutexes which classes of top-level
// windows this process has now; called once a top-level window is made or destroyed (lock held).
void KernelAnnounceWindows();
