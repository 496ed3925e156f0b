// Scroll bar controls: their range, page and position, their place among the controls of the
// dialog they are made in, and the requests a click on them makes.
#include "platform/win/WinScrollBar.h"

#include <algorithm>
#include <map>

#include "platform/win/DialogScrollBar.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinMessage.h"

namespace dlg {
namespace {

const char* const kScrollBarClass = "ScrollBar";
// A thumb never shrinks below this many pixels, however long the range.
constexpr int kMinimumThumb = 8;

struct ScrollState {
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
};
// Touched by the dialogs' thread only, like the rest of the dialog manager.
std::map<HWND, ScrollState> g_Bars;

int64_t RangeSize(const ScrollState& s) { return static_cast<int64_t>(s.nMax) - s.nMin + 1; }

// The last position: the one at which the last page ends at max.
int LastPosition(const ScrollState& s)
{
    const int64_t last = static_cast<int64_t>(s.nMax) - std::max<int64_t>(static_cast<int64_t>(s.nPage) - 1, 0);
    return static_cast<int>(std::max<int64_t>(last, s.nMin));
}

void KeepInRange(ScrollState& s)
{
    const int64_t size = RangeSize(s);
    if (static_cast<int64_t>(s.nPage) > size) s.nPage = static_cast<UINT>(std::max<int64_t>(size, 0));
    s.nPos = std::clamp(s.nPos, s.nMin, LastPosition(s));
}

// A bar made in a dialog becomes one of its controls, drawn and clicked with the others.
void JoinParentDialog(HWND hwnd)
{
    std::shared_ptr<KernelWindow> window;
    {
        KernelLock lock(TheKernel().lock);
        window = KernelFindWindow(hwnd);
    }
    Dialog* dialog = window ? FindDialog(window->parent) : nullptr;
    if (!dialog) return;
    Control c;
    c.hwnd = hwnd;
    c.id = window->id;
    c.kind = DialogItemKind::ScrollBar;
    c.style = window->style;
    c.rc = window->created;
    dialog->controls.push_back(c);
    MarkDirty();
}

void LeaveParentDialog(HWND hwnd)
{
    Dialog* dialog = nullptr;
    if (!FindControl(hwnd, &dialog)) return;
    std::erase_if(dialog->controls, [hwnd](const Control& c) { return c.hwnd == hwnd; });
    MarkDirty();
}

LRESULT ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        g_Bars[hwnd] = ScrollState{};
        JoinParentDialog(hwnd);
        return 0;
    case WM_DESTROY:
        g_Bars.erase(hwnd);
        LeaveParentDialog(hwnd);
        return 0;
    case SBM_SETSCROLLINFO: {
        auto it = g_Bars.find(hwnd);
        const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (it == g_Bars.end() || !info) return 0;
        ScrollState& s = it->second;
        if (info->fMask & SIF_RANGE) {
            s.nMin = info->nMin;
            s.nMax = info->nMax;
        }
        if (info->fMask & SIF_PAGE) s.nPage = info->nPage;
        if (info->fMask & SIF_POS) s.nPos = info->nPos;
        KeepInRange(s);
        if (wParam) MarkDirty();
        return s.nPos;
    }
    case SBM_GETSCROLLINFO: {
        auto it = g_Bars.find(hwnd);
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (it == g_Bars.end() || !info) return 0;
        const ScrollState& s = it->second;
        if (info->fMask & SIF_RANGE) {
            info->nMin = s.nMin;
            info->nMax = s.nMax;
        }
        if (info->fMask & SIF_PAGE) info->nPage = s.nPage;
        // Nothing drags the thumb here: it always stands at the position.
        if (info->fMask & SIF_POS) info->nPos = s.nPos;
        if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.nPos;
        return 1;
    }
    default:
        return 0;
    }
}

}  // namespace

void RegisterScrollBarClass()
{
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSEX cls{sizeof(WNDCLASSEX), 0, ScrollBarProc, nullptr, kScrollBarClass};
    RegisterClassEx(&cls);
}

bool ScrollBarLayout(const Control& control, const RECT& r, SCROLLBARLAYOUT* layout)
{
    auto it = g_Bars.find(control.hwnd);
    if (control.kind != DialogItemKind::ScrollBar || it == g_Bars.end() || !layout) return false;
    const ScrollState& s = it->second;
    const bool vertical = (control.style & SBS_VERT) != 0;
    const int start = vertical ? r.top : r.left;
    const int end = vertical ? r.bottom : r.right;
    const int thickness = vertical ? r.right - r.left : r.bottom - r.top;
    const int length = end - start;
    const int arrow = std::max(0, std::min(thickness, length / 2));
    auto along = [&](int from, int to) { return vertical ? RECT{r.left, from, r.right, to} : RECT{from, r.top, to, r.bottom}; };
    *layout = SCROLLBARLAYOUT{};
    layout->bVertical = vertical;
    layout->rcLess = along(start, start + arrow);
    layout->rcMore = along(end - arrow, end);
    const int track = length - 2 * arrow;
    const int64_t size = RangeSize(s);
    layout->bThumb = track > 0 && size > 0 && static_cast<int64_t>(s.nPage) < size;
    if (!layout->bThumb) return true;
    // The thumb is to the track as the page is to the range (a bar without a page has a square one).
    int thumb = s.nPage > 0 ? static_cast<int>(static_cast<int64_t>(track) * s.nPage / size) : thickness;
    thumb = std::clamp(thumb, std::min(kMinimumThumb, track), track);
    const int64_t steps = static_cast<int64_t>(LastPosition(s)) - s.nMin;
    const int offset = steps > 0 ? static_cast<int>(static_cast<int64_t>(track - thumb) * (s.nPos - s.nMin) / steps) : 0;
    layout->rcThumb = along(start + arrow + offset, start + arrow + offset + thumb);
    return true;
}

void ClickScrollBar(Dialog& dialog, const Control& control, int x, int y)
{
    SCROLLBARLAYOUT parts;
    if (!ScrollBarLayout(control, control.rc, &parts) || !parts.bThumb) return;
    const int at = parts.bVertical ? y : x;
    const int lessEnd = parts.bVertical ? parts.rcLess.bottom : parts.rcLess.right;
    const int moreStart = parts.bVertical ? parts.rcMore.top : parts.rcMore.left;
    const int thumbStart = parts.bVertical ? parts.rcThumb.top : parts.rcThumb.left;
    const int thumbEnd = parts.bVertical ? parts.rcThumb.bottom : parts.rcThumb.right;
    WORD request;
    if (at < lessEnd) request = SB_LINEUP;
    else if (at >= moreStart) request = SB_LINEDOWN;
    else if (at < thumbStart) request = SB_PAGEUP;
    else if (at >= thumbEnd) request = SB_PAGEDOWN;
    else return;   // the thumb itself is not dragged here
    // The dialog's answer may change its controls: nothing of the control is read after the first send.
    const HWND bar = control.hwnd;
    const HWND target = dialog.hwnd;
    const UINT message = parts.bVertical ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(target, message, MAKEWPARAM(request, 0), reinterpret_cast<LPARAM>(bar));
    SendMessage(target, message, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar));
}

}  // namespace dlg

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw)
{
    if (bar != SB_CTL || !info) return 0;
    return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw != 0),
                                        reinterpret_cast<LPARAM>(info)));
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    if (bar != SB_CTL || !info) return 0;
    return SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0 ? 1 : 0;
}
