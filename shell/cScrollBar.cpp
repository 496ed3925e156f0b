/*
 * Gives a dialog a native scroll bar control tied to this object. Create makes the child window
 * with the set-up's id, attaches the object to the dialog and subclasses the window. Scroll turns
 * a scroll request into a new position, and ReadPos copies the control's position into m_nPos
 * after every change. StaticScrollProc finds the object only through the window property named by
 * kScrollProperty. Subclass sets that property together with the saved previous procedure.
 * Unsubclass is called by Subclass, by the destructor and on WM_DESTROY, and undoes both only
 * while the property still points at this object.
 */
#include "shell/cScrollBar.h"

#include <algorithm>

#include "core/ClampToInt32.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinScrollBar.h"
#include "platform/win/WinWindowState.h"
#include "shell/cDialog.h"

namespace {

const char* const kScrollProperty = "CTRL_SCROLL_CLASS";

}  // namespace

// The id goes into m_nId at once, so a search of the dialog's controls by id finds the bar before
// its window exists.
cScrollBar::cScrollBar(const SCROLLBARSETUP& setup) : m_Setup(setup)
{
    m_nId = setup.nId;
    m_nKind = kControlScrollBar;
}

cScrollBar::~cScrollBar()
{
    // A window that outlives the object must not lead its procedure here any more.
    Unsubclass();
}

bool cScrollBar::Create(cDialog* lpDialog, bool bVertical, const RECT& rc)
{
    // The dialog's window is the parent, so without it nothing is made and nothing changes.
    if (!lpDialog || !lpDialog->m_hWnd) return false;
    m_bVertical = bVertical ? 1 : 0;
    m_nId = m_Setup.nId;
    // A child window takes its control id in the menu parameter, so m_nId is passed there cast to
    // a pointer.
    HWND hWnd = CreateWindowEx(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | (bVertical ? SBS_VERT : SBS_HORZ), rc.left,
                               rc.top, rc.right - rc.left, rc.bottom - rc.top, lpDialog->m_hWnd,
                               reinterpret_cast<void*>(static_cast<intptr_t>(m_nId)), lpDialog->m_hInstance, nullptr);
    if (!hWnd || !Attach(lpDialog)) return false;
    Subclass(hWnd);
    // A negative page is sent as 0 because the field is unsigned. The position is left to the
    // control, and ReadPos then reads it.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, m_Setup.nMin, m_Setup.nMax,
                    static_cast<UINT>(std::max(m_Setup.nPage, 0)), 0, 0};
    SetScrollInfo(m_hWnd, SB_CTL, &info, m_Setup.bRedraw);
    ReadPos();
    return true;
}

void cScrollBar::Subclass(HWND hWnd)
{
    // Releasing any earlier window first keeps each object subclassing one window at most.
    Unsubclass();
    m_hWnd = hWnd;
    SetPropA(hWnd, kScrollProperty, this);
    m_lpPrevProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&cScrollBar::StaticScrollProc)));
}

void cScrollBar::Unsubclass()
{
    if (!m_hWnd || !m_lpPrevProc) return;
    // A destroyed window, or one whose property now names another object, keeps its procedure;
    // either way the object forgets its saved one.
    if (IsWindow(m_hWnd) && GetPropA(m_hWnd, kScrollProperty) == this) {
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_lpPrevProc));
        RemovePropA(m_hWnd, kScrollProperty);
    }
    m_lpPrevProc = nullptr;
}

void cScrollBar::Move(const RECT& rc)
{
    if (m_hWnd) MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, m_Setup.bRedraw);
}

void cScrollBar::ReadPos()
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    if (m_hWnd && GetScrollInfo(m_hWnd, SB_CTL, &info)) m_nPos = info.nPos;
}

bool cScrollBar::Scroll(uint16_t nRequest, uint16_t nThumb)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    if (!m_hWnd || !GetScrollInfo(m_hWnd, SB_CTL, &info)) return false;
    const int32_t nBefore = info.nPos;
    // The 64-bit copy lets a page step near the int range's ends be computed without overflow.
    // ClampToInt32 brings it back before it is sent.
    int64_t nPos = info.nPos;
    switch (nRequest) {
    case SB_LINEUP: nPos -= 1; break;
    case SB_LINEDOWN: nPos += 1; break;
    case SB_PAGEUP: nPos -= info.nPage; break;
    case SB_PAGEDOWN: nPos += info.nPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: nPos = nThumb; break;
    case SB_TOP: nPos = info.nMin; break;
    case SB_BOTTOM: nPos = info.nMax; break;
    default: return false;   // SB_ENDSCROLL: the request before it has moved the bar already
    }
    // The control holds the position within its range and page. With min 0, max 100, page 10 and
    // position 95, SB_PAGEDOWN asks for 105 and the control keeps 91.
    SCROLLINFO next{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, ClampToInt32(nPos), 0};
    SetScrollInfo(m_hWnd, SB_CTL, &next, m_Setup.bRedraw);
    ReadPos();
    // Is false when the request changed nothing, for example SB_LINEUP at the bottom of the range.
    return m_nPos != nBefore;
}

LRESULT cScrollBar::StaticScrollProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* bar = static_cast<cScrollBar*>(GetPropA(hWnd, kScrollProperty));
    if (!bar || !bar->m_lpPrevProc) return 0;
    // The previous procedure is copied before the WM_DESTROY branch clears it in Unsubclass, so
    // the destroy message still reaches it.
    const WNDPROC previous = bar->m_lpPrevProc;
    // The right button's release would open the bar's own menu of scroll commands; the program's
    // bars scroll only as the dialog serves them.
    if (message == WM_RBUTTONUP) return 0;
    if (message == WM_DESTROY) {
        bar->Unsubclass();
        // Clearing the handle makes Move and ReadPos skip a destroyed window.
        bar->m_hWnd = nullptr;
    }
    return CallWindowProcA(previous, hWnd, message, wParam, lParam);
}
