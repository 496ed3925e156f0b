// Window placement and show state, kept per window beside the kernel's window records.
#include "platform/win/WinWindowState.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/host/Host.h"
#include "platform/win/DialogInternal.h"
#include "platform/win/HostInput.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinMessage.h"

namespace {

// The outer rectangle is kept as moved; the client size is what lies inside the frame.
struct Placement {
    // The defaults are an unmoved window at (100, 100) whose outer size is a 640 x 480 client area
    // plus the frame widths on each side.
    LONG x = 100;
    LONG y = 100;
    LONG width = 640 + 2 * WINDOW_FRAME_X;
    LONG height = 480 + WINDOW_FRAME_TOP + WINDOW_FRAME_BOTTOM;
    // activated latches on the first show that is visible and not minimised, so WM_ACTIVATEAPP
    // goes to a window record only once.
    bool visible = false;
    bool minimised = false;
    bool maximised = false;
    bool activated = false;
};

// PlacementLock guards Placements. Every function releases it before SendMessage, because a
// handler that queries placement would otherwise block on this non-recursive mutex.
std::mutex PlacementLock;
std::map<HWND, Placement> Placements;
// KeyWindow is atomic, so HostKeyMessageWindow and HostWindowUncovered can read it without a lock.
// It is written under KeyWindowLock, so a key cannot be queued after HostSetKeyMessageWindow has
// swapped the queue out.
std::atomic<HWND> KeyWindow{nullptr};
// Key messages that came while no window took them (a script's first keys, before the program has
// made its window), kept for the next window that does. Bounded: nobody may ever take them.
constexpr size_t kMaximumPendingKeys = 64;
std::mutex KeyWindowLock;
// PendingKeys holds (virtual key, down) pairs in arrival order, and HostSetKeyMessageWindow posts
// them again in that order.
std::vector<std::pair<int, bool>> PendingKeys;
bool bPendingClose = false;   // the host's window was closed while no window took the keys


// operator[] creates a default Placement for a window never seen before. The queries below then
// answer with the defaults (hidden, not minimised) instead of failing.
Placement& Find(HWND hwnd)   // PlacementLock held
{
    return Placements[hwnd];
}

}  // namespace

// Returns whether the window was visible before the call. Each command rewrites all three show
// flags, so SW_SHOWMAXIMIZED, for example, also clears minimised.
BOOL ShowWindow(HWND hwnd, int command)
{
    if (!IsWindow(hwnd)) return 0;
    bool wasVisible;
    bool activate = false;
    {
        std::lock_guard<std::mutex> lock(PlacementLock);
        Placement& p = Find(hwnd);
        wasVisible = p.visible;
        p.visible = command != SW_HIDE;
        p.minimised = command == SW_SHOWMINIMIZED || command == SW_MINIMIZE || command == SW_SHOWMINNOACTIVE;
        p.maximised = command == SW_SHOWMAXIMIZED;
        if (p.visible && !p.minimised && !p.activated) {
            p.activated = true;
            activate = true;
        }
    }
    if (activate) SendMessage(hwnd, WM_ACTIVATEAPP, 1, 0);
    return wasVisible ? 1 : 0;
}

BOOL IsIconic(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(PlacementLock);
    return Find(hwnd).minimised ? 1 : 0;
}

BOOL IsZoomed(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(PlacementLock);
    return Find(hwnd).maximised ? 1 : 0;
}

BOOL IsWindowVisible(HWND hwnd)
{
    // Dialog windows keep no placement here; any live dialog counts as visible.
    if (dlg::IsDialogWindow(hwnd)) return IsWindow(hwnd);
    std::lock_guard<std::mutex> lock(PlacementLock);
    return Find(hwnd).visible ? 1 : 0;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    if (rect == nullptr || !IsWindow(hwnd)) return 0;
    // Dialog windows answer from the dialog layer's own rectangle and skip the stored placement.
    if (dlg::DialogWindowRect(hwnd, rect)) return 1;
    std::lock_guard<std::mutex> lock(PlacementLock);
    const Placement& p = Find(hwnd);
    *rect = {p.x, p.y, p.x + p.width, p.y + p.height};
    return 1;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL)
{
    if (!IsWindow(hwnd)) return 0;
    // Negative sizes are clamped to zero before being stored, so right is never left of left.
    width = width > 0 ? width : 0;
    height = height > 0 ? height : 0;
    // WM_MOVE carries x in the low word and y in the high word, each cut to 16 bits. Dialog
    // windows get only this message, not WM_SIZE.
    const LPARAM position = static_cast<LPARAM>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
    if (dlg::MoveDialogWindow(hwnd, RECT{x, y, x + width, y + height})) {
        SendMessage(hwnd, WM_MOVE, 0, position);
        return 1;
    }
    LONG clientWidth, clientHeight;
    {
        std::lock_guard<std::mutex> lock(PlacementLock);
        Placement& p = Find(hwnd);
        p.x = x;
        p.y = y;
        p.width = width;
        p.height = height;
        // The client size is the outer size minus the frames, floored at zero. A window narrower
        // than its frames therefore reports a client width of 0.
        clientWidth = std::max<LONG>(0, width - 2 * WINDOW_FRAME_X);
        clientHeight = std::max<LONG>(0, height - WINDOW_FRAME_TOP - WINDOW_FRAME_BOTTOM);
    }
    SendMessage(hwnd, WM_MOVE, 0, position);
    // WM_SIZE carries the client width in the low word and the client height in the high word.
    SendMessage(hwnd, WM_SIZE, 0, static_cast<LPARAM>((clientHeight << 16) | (clientWidth & 0xFFFF)));
    return 1;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return SCREEN_WIDTH;
    case SM_CYSCREEN: return SCREEN_HEIGHT;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return SCROLL_BAR_SIZE;
    case SM_CYCAPTION:
    case SM_CYMENU: return CAPTION_HEIGHT;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return DIALOG_FRAME;
    case SM_CXFRAME:
    case SM_CYFRAME: return SIZING_FRAME;
    case SM_CXFULLSCREEN: return SCREEN_WIDTH;
    // The full-screen height leaves out one caption. Indices not listed return 0.
    case SM_CYFULLSCREEN: return SCREEN_HEIGHT - CAPTION_HEIGHT;
    default: return 0;
    }
}

void OutputDebugString(const char* text)
{
    if (text == nullptr) return;
    std::fprintf(stderr, "[debug] %s\n", Cp932ToUtf8(text).c_str());
    std::fflush(stderr);
}

// A non-null window receives every queued key and then any pending close, posted outside the lock
// in arrival order. Setting null makes later keys queue again.
void HostSetKeyMessageWindow(HWND window)
{
    std::vector<std::pair<int, bool>> pending;
    bool bClose = false;
    {
        std::lock_guard<std::mutex> lock(KeyWindowLock);
        KeyWindow = window;
        if (window != nullptr) {
            pending.swap(PendingKeys);
            bClose = std::exchange(bPendingClose, false);
        }
    }
    for (const auto& [virtualKey, down] : pending)
        PostMessage(window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey), 0);
    if (bClose) PostMessage(window, WM_CLOSE, 0, 0);
}

HWND HostKeyMessageWindow()
{
    return KeyWindow.load();
}

void HostPostKeyMessage(int virtualKey, bool down)
{
    // Only virtual keys 1..255 are passed on; all others are dropped without notice.
    if (virtualKey <= 0 || virtualKey > 255) return;
    HWND window;
    {
        std::lock_guard<std::mutex> lock(KeyWindowLock);
        window = KeyWindow.load();
        if (window == nullptr) {
            // Once 64 keys are queued, newer keys are dropped and the older ones are kept.
            if (PendingKeys.size() < kMaximumPendingKeys) PendingKeys.emplace_back(virtualKey, down);
            return;
        }
    }
    PostMessage(window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey), 0);
}

void HostPostCloseMessage()
{
    HWND window;
    {
        std::lock_guard<std::mutex> lock(KeyWindowLock);
        window = KeyWindow.load();
        if (window == nullptr) {
            // A close with no window is kept as a single flag, so several closes become one
            // WM_CLOSE.
            bPendingClose = true;
            return;
        }
    }
    PostMessage(window, WM_CLOSE, 0, 0);
}

void HostWindowUncovered()
{
    // While a dialog is open, only the dialog layer is marked for redraw and the key window is not
    // invalidated.
    if (DialogIsOpen())
        dlg::MarkDirty();
    else if (HWND target = KeyWindow.load())
        InvalidateRect(target, nullptr, 0);
}

void HostAwaitKeyWindowRest()
{
    const HWND window = KeyWindow.load();
    if (window == nullptr) return;
    // The kernel lock is held from the record lookup through the wait. A key window with no kernel
    // record returns at once.
    KernelLock lock(TheKernel().lock);
    const std::shared_ptr<KernelWindow> record = KernelFindWindow(window);
    if (record) KernelAwaitRest(lock, KernelSelf(lock), record->owner);
}
