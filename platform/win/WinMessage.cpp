// Thread message queues, windows, and posting and sending between threads.
#include "platform/win/WinMessage.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/host/Host.h"
#include "platform/win/HostInput.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinTime.h"

namespace {

// A queue that nobody reads must not grow without end.
constexpr size_t kMaximumQueuedMessages = 10000;

// A window that DestroyWindow has marked counts as gone here, so posts, paint marks and new
// children are refused while its WM_DESTROY still runs; KernelFindWindow alone still finds it
// until it is erased.
std::shared_ptr<KernelWindow> LiveWindow(HWND hwnd)
{
    std::shared_ptr<KernelWindow> window = KernelFindWindow(hwnd);
    return window && !window->destroying ? window : nullptr;
}

// Walks up the parent chain from hwnd. A null hwnd, as a thread message carries, never matches a
// window filter, and a parent no longer in the table ends the walk with false.
bool IsSelfOrDescendant(HWND hwnd, HWND ancestor)
{
    while (hwnd) {
        if (hwnd == ancestor) return true;
        std::shared_ptr<KernelWindow> window = KernelFindWindow(hwnd);
        hwnd = window ? window->parent : nullptr;
    }
    return false;
}

// A window filter admits that window and its descendants. Bounds of 0 and 0 admit every message;
// otherwise the range is inclusive, so 0x100..0x108 admits 0x100 and 0x108 themselves.
bool Matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (msg.message == WM_QUIT) return true;   // the quit message passes every filter
    if (hwnd && !IsSelfOrDescendant(msg.hwnd, hwnd)) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// The first window of the thread that is due a WM_PAINT passing the filter; null when none is.
HWND WindowDuePaint(const KernelThread& self, HWND hwnd, UINT filterMin, UINT filterMax)
{
    for (auto& [key, window] : TheKernel().windows) {
        // Only the calling thread's own live windows are candidates, since another thread's paint
        // is served by that thread.
        if (!window->needsPaint || window->destroying || window->owner.get() != &self) continue;
        // A probe WM_PAINT for this window goes through the same window filter and range as a
        // queued message would.
        if (Matches(MSG{window->handle, WM_PAINT, 0, 0, 0, {0, 0}}, hwnd, filterMin, filterMax)) return window->handle;
    }
    return nullptr;
}

// Takes (or copies) the first message that passes the filter; the quit of PostQuitMessage comes
// after every posted message, and a due WM_PAINT after that. Taking a WM_PAINT leaves it due: only
// validating the window ends it.
bool TakeMessage(KernelThread& self, MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove)
{
    // Scanned from the front, so the oldest matching message is taken and messages the filter
    // skips keep their places.
    for (auto it = self.queue.begin(); it != self.queue.end(); ++it) {
        if (!Matches(*it, hwnd, filterMin, filterMax)) continue;
        if (msg) *msg = *it;
        if (remove) self.queue.erase(it);
        return true;
    }
    // Reached only when no queued message passes the filter. Without remove, the flag stays set
    // and the same quit is seen again.
    if (self.quitPosted) {
        if (msg) *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(self.quitCode), 0, timeGetTime(), {0, 0}};
        if (remove) self.quitPosted = false;
        return true;
    }
    HWND due = WindowDuePaint(self, hwnd, filterMin, filterMax);
    if (!due) return false;
    // The paint message is built fresh with the current time and is never queued, so there is
    // nothing to remove.
    if (msg) *msg = MSG{due, WM_PAINT, 0, 0, timeGetTime(), {0, 0}};
    return true;
}

// Whether a message call of the thread would find anything.
bool HasMessage(const KernelThread& self)
{
    // Unfiltered: any queued message, a pending quit or any due window of the thread counts.
    return !self.queue.empty() || self.quitPosted || WindowDuePaint(self, nullptr, 0, 0);
}

// Returns 0 for an unknown or dying window. Only raising the mark wakes waiters, because only a
// newly due paint can end a wait.
BOOL SetNeedsPaint(HWND hwnd, bool due)
{
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    std::shared_ptr<KernelWindow> window = LiveWindow(hwnd);
    if (!window) return 0;
    window->needsPaint = due;
    if (due) k.changed.notify_all();
    return 1;
}

// The caller holds the kernel lock. A post to an ended thread, or to one already holding 10000
// messages, is refused and the caller gets false. Every waiter is woken and rechecks its own
// condition.
bool Post(KernelThread& thread, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (thread.ended || thread.queue.size() >= kMaximumQueuedMessages) return false;
    thread.queue.push_back(MSG{hwnd, message, wParam, lParam, timeGetTime(), {0, 0}});
    ++thread.postCount;
    TheKernel().changed.notify_all();
    return true;
}

}  // namespace

// The message goes in with a null hwnd, so only a get or peek without a window filter takes it. An
// unknown thread id gives 0.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    KernelCheckpoint(lock, KernelSelf(lock));
    auto it = k.threadsById.find(threadId);
    return it != k.threadsById.end() && Post(*it->second, nullptr, message, wParam, lParam);
}

// Host events are pumped and pending sends are served before the queue is read, so what they
// produce can already be found. Without PM_REMOVE the message stays where it is.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    KernelThread& self = KernelSelf(lock);
    KernelCheckpoint(lock, self);
    KernelRunEventPump(lock, self);
    KernelServeSends(lock, self);
    return TakeMessage(self, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0);
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    // A null msg is an error, as is the filter window leaving the table; neither blocks.
    if (!msg) return -1;
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    KernelThread& self = KernelSelf(lock);
    bool windowGone = false;
    KernelWait(lock, self, [&] {
        // Only a window that has left the table ends the wait with -1; a window still inside its
        // WM_DESTROY is still found.
        if (hwnd && !KernelFindWindow(hwnd)) return windowGone = true;
        return TakeMessage(self, nullptr, hwnd, filterMin, filterMax, false);
    }, std::nullopt);
    if (windowGone) return -1;
    // Now removes what the probe only looked at. A WM_QUIT, whether from PostQuitMessage or
    // posted, makes the result 0.
    TakeMessage(self, msg, hwnd, filterMin, filterMax, true);
    return msg->message == WM_QUIT ? 0 : 1;
}

BOOL WaitMessage()
{
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    KernelThread& self = KernelSelf(lock);
    KernelWait(lock, self, [&] { return HasMessage(self); }, std::nullopt);
    return 1;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD)
{
    // Only "any" waits exist here, and a non-zero count needs an array.
    if (waitAll || (count > 0 && handles == nullptr)) return WAIT_FAILED;
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    KernelThread& self = KernelSelf(lock);
    KernelCheckpoint(lock, self);
    std::vector<std::shared_ptr<KernelThread>> threads;
    for (DWORD i = 0; i < count; ++i) {
        // Every handle must belong to a thread; any other handle fails the whole call before any
        // waiting.
        KernelHandle* entry = KernelFindHandle(handles[i]);
        if (!entry || !entry->thread) return WAIT_FAILED;
        threads.push_back(entry->thread);
    }
    // An empty deadline waits without limit, which is what INFINITE asks for.
    KernelDeadline deadline;
    if (milliseconds != INFINITE)
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Stays WAIT_TIMEOUT only if the deadline passes before the condition holds.
    DWORD result = WAIT_TIMEOUT;
    // Ended threads are checked before messages, lowest index first. With threads 0 and 2 ended
    // and a message waiting, the result is WAIT_OBJECT_0 + 0. With count 0, only a message ends
    // the wait, giving WAIT_OBJECT_0.
    KernelWait(lock, self, [&] {
        for (DWORD i = 0; i < count; ++i) {
            if (threads[i]->ended) {
                result = WAIT_OBJECT_0 + i;
                return true;
            }
        }
        if (HasMessage(self)) {
            result = WAIT_OBJECT_0 + count;
            return true;
        }
        return false;
    }, deadline);
    return result;
}

// The quit is a flag, not a queue entry, so a second call before it is taken only replaces the
// code. TakeMessage gives it after every queued message.
void PostQuitMessage(int exitCode)
{
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    KernelThread& self = KernelSelf(lock);
    self.quitPosted = true;
    self.quitCode = exitCode;
    k.changed.notify_all();
}

BOOL TranslateMessage(const MSG*)
{
    return 0;   // character messages come from the host's text input, not from key messages
}

LRESULT DispatchMessage(const MSG* msg)
{
    // Thread messages and the built quit have no window and are not dispatched.
    if (!msg || !msg->hwnd) return 0;
    WNDPROC proc;
    {
        KernelLock lock(TheKernel().lock);
        std::shared_ptr<KernelWindow> window = KernelFindWindow(msg->hwnd);
        if (!window) return 0;
        proc = window->proc;
    }
    // The procedure is copied under the lock and called after the lock is released, so it can call
    // back into the layer.
    return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    KernelThread& self = KernelSelf(lock);
    KernelCheckpoint(lock, self);
    // A null hwnd posts a thread message to the caller's own queue. Otherwise the message goes to
    // the queue of the window's owning thread.
    if (!hwnd) return Post(self, nullptr, message, wParam, lParam);
    std::shared_ptr<KernelWindow> window = LiveWindow(hwnd);
    return window && Post(*window->owner, hwnd, message, wParam, lParam);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    KernelThread& self = KernelSelf(lock);
    KernelCheckpoint(lock, self);
    // An unknown handle answers 0 at once, even before any destroy marking is checked.
    std::shared_ptr<KernelWindow> window = KernelFindWindow(hwnd);
    if (!window) return 0;
    // On the owning thread the procedure is called directly with the lock released, so it may send
    // again without deadlocking.
    if (window->owner.get() == &self) {
        WNDPROC proc = window->proc;
        lock.unlock();
        return proc(hwnd, message, wParam, lParam);
    }
    // No send is queued to a dying window or an ended owner, because nobody would ever serve it.
    if (window->destroying || window->owner->ended) return 0;
    auto send = std::make_shared<KernelSend>(KernelSend{hwnd, message, wParam, lParam});
    // A procedure that shows frames of its own (a dialog over the game) takes the headless clock;
    // the sender, which drove it, gets it back as the send is done, so the clock stands still
    // until the sender's next sleep instead of running on with the other thread's loop.
    if (HostClockDriver() == self.id) send->clockBack = self.id;
    window->owner->sends.push_back(send);
    k.changed.notify_all();
    // Ends when the owner has served the send or DestroyWindow has released it; in the latter case
    // the result is whatever the send was made with.
    KernelWait(lock, self, [&] { return send->done; }, std::nullopt);
    return send->result;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    // Every message returns 0, including WM_CLOSE after destroying.
    if (message == WM_CLOSE) DestroyWindow(hwnd);
    if (message == WM_PAINT) ValidateRect(hwnd, nullptr);
    return 0;
}

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL)
{
    return SetNeedsPaint(hwnd, true);
}

BOOL ValidateRect(HWND hwnd, const RECT*)
{
    return SetNeedsPaint(hwnd, false);
}

ATOM RegisterClassEx(const WNDCLASSEX* windowClass)
{
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName) return 0;
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    // Class names are compared after ASCII lowering. A second registration of the same name gives
    // 0 and keeps the first procedure.
    std::string name = KernelLowerAscii(windowClass->lpszClassName);
    if (k.classes.count(name)) return 0;
    k.classes[name] = windowClass->lpfnWndProc;
    return k.nextAtom++;
}

HWND CreateWindowEx(DWORD, const char* className, const char* caption, DWORD style, int x, int y, int width,
                    int height, HWND parent, void* menu, HINSTANCE, void* param)
{
    Kernel& k = TheKernel();
    HWND hwnd;
    WNDPROC proc;
    {
        KernelLock lock(k.lock);
        auto cls = k.classes.find(KernelLowerAscii(className));
        if (cls == k.classes.end()) return nullptr;
        if (parent && !LiveWindow(parent)) return nullptr;
        auto window = std::make_shared<KernelWindow>();
        // Handles come from a counter stepping by 0x10. A child's id is taken from the menu
        // argument; a top-level window's id is always 0.
        hwnd = reinterpret_cast<HWND>(k.nextWindow);
        k.nextWindow += 0x10;
        window->handle = hwnd;
        window->proc = proc = cls->second;
        window->className = className;
        window->text = caption ? caption : "";
        window->owner = KernelSelfShared(lock);
        window->parent = parent;
        window->id = parent ? static_cast<int>(reinterpret_cast<intptr_t>(menu)) : 0;
        window->style = style;
        // A negative size is clamped to 0: x 10 with width -5 gives left and right both 10.
        window->created = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        // The window is in the table, with the lock released, before WM_CREATE runs, so its
        // procedure can already use its handle with the layer.
        k.windows[reinterpret_cast<uintptr_t>(hwnd)] = window;
    }
    // WM_CREATE carries the creation parameter itself as lParam; -1 refuses the window.
    if (proc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        // A refused window is destroyed normally, so its procedure also gets WM_DESTROY.
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (parent == nullptr) {
        // The program's main window receives the host's key messages.
        if (HostKeyMessageWindow() == nullptr) HostSetKeyMessageWindow(hwnd);
        KernelLock lock(k.lock);
        KernelAnnounceWindows();
    }
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    // Key messages stop going to this window before any teardown.
    if (HostKeyMessageWindow() == hwnd) HostSetKeyMessageWindow(nullptr);
    Kernel& k = TheKernel();
    std::vector<std::shared_ptr<KernelWindow>> doomed;   // the window, then its descendants
    {
        KernelLock lock(k.lock);
        KernelThread& self = KernelSelf(lock);
        std::shared_ptr<KernelWindow> window = LiveWindow(hwnd);
        // Only the owning thread may destroy a window; any other thread gets 0 and nothing
        // changes.
        if (!window || window->owner.get() != &self) return 0;
        doomed.push_back(window);
        // Breadth-first: doomed grows while it is walked by index, so children of children are
        // found too. Windows already being destroyed are left to their own call.
        for (size_t i = 0; i < doomed.size(); ++i)
            for (auto& [key, child] : k.windows)
                if (child->parent == doomed[i]->handle && !child->destroying) doomed.push_back(child);
        for (auto& w : doomed) {
            w->destroying = true;
            // Sends waiting for these windows return 0 now, and their posted messages go.
            KernelThread& owner = *w->owner;
            for (auto it = owner.sends.begin(); it != owner.sends.end();) {
                if ((*it)->hwnd == w->handle) {
                    (*it)->done = true;
                    it = owner.sends.erase(it);
                } else {
                    ++it;
                }
            }
            std::erase_if(owner.queue, [&](const MSG& m) { return m.hwnd == w->handle; });
        }
        k.changed.notify_all();
    }
    // WM_DESTROY goes outside the lock, parent first and then descendants level by level, while
    // the windows are still in the table.
    for (auto& w : doomed) w->proc(w->handle, WM_DESTROY, 0, 0);
    KernelLock lock(k.lock);
    for (auto& w : doomed) k.windows.erase(reinterpret_cast<uintptr_t>(w->handle));
    // Only removing a top-level window is announced, matching CreateWindowEx.
    if (doomed.front()->parent == nullptr) KernelAnnounceWindows();
    return 1;
}

BOOL IsWindow(HWND hwnd)
{
    KernelLock lock(TheKernel().lock);
    // A handle naming another process's copy stays valid while that process runs. A window of this
    // process counts until DestroyWindow erases it.
    if (int process = KernelOtherCopyProcess(hwnd)) return !KernelProcessEnded(process);
    return KernelFindWindow(hwnd) != nullptr;
}

HWND FindWindow(const char* className, const char* caption)
{
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    std::string cls = KernelLowerAscii(className);
    for (auto& [key, window] : k.windows) {
        // Only top-level windows not being destroyed are matched. A null class or caption matches
        // any, and the first hit in table order wins.
        if (window->parent || window->destroying) continue;
        if (className && KernelLowerAscii(window->className.c_str()) != cls) continue;
        if (caption && window->text != caption) continue;
        return window->handle;
    }
    // A copy of the program running in another process is found through its process id; its
    // window's caption is not known here.
    return caption ? nullptr : KernelFindOtherCopyWindow(className);
}

BOOL SetWindowText(HWND hwnd, const char* text)
{
    KernelLock lock(TheKernel().lock);
    std::shared_ptr<KernelWindow> window = KernelFindWindow(hwnd);
    if (!window) return 0;
    window->text = text ? text : "";
    return 1;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    KernelLock lock(TheKernel().lock);
    if (int process = KernelOtherCopyProcess(hwnd)) {
        if (processId) *processId = static_cast<DWORD>(process);
        return static_cast<DWORD>(process);   // that process's thread ids are not known here
    }
    std::shared_ptr<KernelWindow> window = KernelFindWindow(hwnd);
    if (!window) return 0;
    // For this process's windows, the answer is the owning thread's id, and the process id is this
    // process's own.
    if (processId) *processId = static_cast<DWORD>(getpid());
    return window->owner->id;
}

HWND GetActiveWindow()
{
    // The calling thread's newest top-level window; worker threads have none.
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    KernelThread& self = KernelSelf(lock);
    // Walked from the end of the table, so the highest handle among the thread's live top-level
    // windows wins.
    for (auto it = k.windows.rbegin(); it != k.windows.rend(); ++it) {
        const KernelWindow& window = *it->second;
        if (!window.parent && !window.destroying && window.owner.get() == &self) return window.handle;
    }
    return nullptr;
}

HWND GetDlgItem(HWND dialog, int id)
{
    Kernel& k = TheKernel();
    KernelLock lock(k.lock);
    if (!dialog) return nullptr;
    // Only direct children match, whether or not they are being destroyed. If ids repeat, the
    // first in table order wins.
    for (auto& [key, window] : k.windows)
        if (window->parent == dialog && window->id == id) return window->handle;
    return nullptr;
}

int GetWindowText(HWND hwnd, char* buffer, int maximum)
{
    if (!buffer || maximum <= 0) return 0;
    KernelLock lock(TheKernel().lock);
    std::shared_ptr<KernelWindow> window = KernelFindWindow(hwnd);
    // At most maximum - 1 bytes are copied and the buffer is always terminated: a 10-byte text
    // with maximum 5 gives 4 bytes. An unknown window gives an empty string and 0.
    size_t n = window ? std::min(window->text.size(), static_cast<size_t>(maximum - 1)) : 0;
    if (n > 0) std::memcpy(buffer, window->text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int maximum)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing control still leaves the caller an empty string.
        if (buffer && maximum > 0) buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowText(item, buffer, maximum));
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text)
{
    HWND item = GetDlgItem(dialog, id);
    // The result is 1 only when both the control and the text change succeed.
    return item && SetWindowText(item, text);
}
