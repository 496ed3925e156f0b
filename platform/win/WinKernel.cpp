// The shared state of threads, queues and windows, and the waits every blocking call runs.
#include "platform/win/WinKernel.h"

#include "platform/host/Host.h"

namespace {

// A thread's slot: a thread the layer did not start is registered on first use and ended when
// it exits, so posts to it fail from then on.
struct ThreadSlot {
    std::shared_ptr<KernelThread> thread;
    ~ThreadSlot()
    {
        if (!thread) return;
        KernelLock lock(TheKernel().lock);
        KernelThreadEnded(*thread);
    }
};

thread_local ThreadSlot t_slot;

}  // namespace

[[noreturn]] void KernelPark(KernelLock& lock, KernelThread& self)
{
    // A given-up thread never runs game code again; it waits here until the process ends.
    // The condition is never destroyed: destroying one that has waiters would block the exit.
    static std::condition_variable* never = new std::condition_variable;
    self.parked = true;
    TheKernel().changed.notify_all();
    for (;;) never->wait(lock);
}

Kernel& TheKernel()
{
    // Never destroyed: threads that were given up may still be parked in it at exit.
    static Kernel* kernel = new Kernel;
    return *kernel;
}

HANDLE KernelAddHandle(KernelHandle handle)
{
    Kernel& k = TheKernel();
    uintptr_t value = k.nextHandle;
    k.nextHandle += 4;
    k.handles[value] = std::move(handle);
    return reinterpret_cast<HANDLE>(value);
}

KernelHandle* KernelFindHandle(HANDLE handle)
{
    Kernel& k = TheKernel();
    auto it = k.handles.find(reinterpret_cast<uintptr_t>(handle));
    return it == k.handles.end() ? nullptr : &it->second;
}

KernelThread& KernelSelf(KernelLock& lock)
{
    return *KernelSelfShared(lock);
}

std::shared_ptr<KernelThread> KernelSelfShared(KernelLock&)
{
    if (!t_slot.thread) {
        Kernel& k = TheKernel();
        auto thread = std::make_shared<KernelThread>();
        thread->id = k.nextThreadId++;
        k.threadsById[thread->id] = thread;
        t_slot.thread = thread;
    }
    return t_slot.thread;
}

void KernelAdoptThread(const std::shared_ptr<KernelThread>& thread)
{
    t_slot.thread = thread;
}

void KernelSetEventPump(void (*pump)())
{
    KernelLock lock(TheKernel().lock);
    KernelSelf(lock).eventPump = pump;
}

void KernelRunEventPump(KernelLock& lock, KernelThread& self)
{
    // The pump may itself post, send or wait; it is not run again from inside itself.
    if (!self.eventPump || self.inEventPump) return;
    void (*pump)() = self.eventPump;
    self.inEventPump = true;
    lock.unlock();
    pump();
    lock.lock();
    self.inEventPump = false;
}

void KernelCheckpoint(KernelLock& lock, KernelThread& self)
{
    while (self.suspendCount > 0 && !self.givenUp) TheKernel().changed.wait(lock);
    if (self.givenUp) KernelPark(lock, self);
}

void KernelServeSends(KernelLock& lock, KernelThread& self)
{
    Kernel& k = TheKernel();
    while (!self.sends.empty()) {
        std::shared_ptr<KernelSend> send = self.sends.front();
        self.sends.pop_front();
        std::shared_ptr<KernelWindow> window = KernelFindWindow(send->hwnd);
        if (send->call) {
            lock.unlock();
            LRESULT result = send->call();
            lock.lock();
            send->result = result;
        } else if (window && !window->destroying) {
            WNDPROC proc = window->proc;
            lock.unlock();
            LRESULT result = proc(send->hwnd, send->message, send->wParam, send->lParam);
            lock.lock();
            send->result = result;
        }
        // A dialog shown by the procedure took the clock; the sender drives it again from the
        // moment its send is done, before this thread's loop can sleep on as the driver.
        if (send->clockBack != 0 && HostClockDriver() == self.id) HostSetClockDriver(send->clockBack);
        send->done = true;
        k.changed.notify_all();
    }
}

bool KernelWait(KernelLock& lock, KernelThread& self, const std::function<bool()>& done,
                KernelDeadline deadline, std::optional<std::chrono::milliseconds> poll)
{
    Kernel& k = TheKernel();
    // A thread with a host event pump looks at the host again after at most this long.
    constexpr auto kPumpInterval = std::chrono::milliseconds(5);
    if (self.eventPump && (!poll || *poll > kPumpInterval)) poll = kPumpInterval;
    for (;;) {
        KernelCheckpoint(lock, self);
        KernelRunEventPump(lock, self);
        KernelServeSends(lock, self);
        if (done()) return true;
        auto now = std::chrono::steady_clock::now();
        if (deadline && now >= *deadline) return false;
        if (self.queue.empty()) KernelNoteRest(self);
        if (poll) {
            auto until = now + *poll;
            k.changed.wait_until(lock, deadline && *deadline < until ? *deadline : until);
        } else if (deadline) {
            k.changed.wait_until(lock, *deadline);
        } else {
            k.changed.wait(lock);
        }
    }
}

void KernelNoteRest(KernelThread& self)
{
    if (self.restAfterPost == self.postCount) return;
    self.restAfterPost = self.postCount;
    if (self.restWatchers > 0) TheKernel().changed.notify_all();
}

void KernelAwaitRest(KernelLock& lock, KernelThread& self, const std::shared_ptr<KernelThread>& thread)
{
    if (!thread || thread.get() == &self) return;
    const uint64_t posted = thread->postCount;
    const uint64_t postedToSelf = self.postCount;
    ++thread->restWatchers;
    // A post to the caller ends the wait too: the other thread may be closing the program and
    // waiting, with messages still queued, for the caller to take its quit and end.
    KernelWait(lock, self, [&] {
        return thread->ended || thread->restAfterPost >= posted || self.postCount != postedToSelf;
    }, std::nullopt);
    --thread->restWatchers;
}

void KernelThreadEnded(KernelThread& thread)
{
    Kernel& k = TheKernel();
    thread.ended = true;
    if (thread.clockLender != 0 && HostClockDriver() == thread.id) HostSetClockDriver(thread.clockLender);
    auto it = k.threadsById.find(thread.id);
    if (it != k.threadsById.end() && it->second.get() == &thread) k.threadsById.erase(it);
    for (auto& send : thread.sends) send->done = true;   // result 0
    thread.sends.clear();
    thread.queue.clear();
    // Its windows go with it; nobody is left to run their procedures.
    std::erase_if(k.windows, [&](const auto& entry) { return entry.second->owner.get() == &thread; });
    k.changed.notify_all();
}

std::shared_ptr<KernelWindow> KernelFindWindow(HWND hwnd)
{
    Kernel& k = TheKernel();
    auto it = k.windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == k.windows.end() ? nullptr : it->second;
}

std::string KernelLowerAscii(const char* text)
{
    std::string out = text ? text : "";
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
