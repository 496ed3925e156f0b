/*
 * Wraps a dialog resource as a window whose controls are bound to program variables. DoModal makes
 * the window with this object as its parameter, and messages reach OnMessage through
 * SharedDialogProc. OnMessage lets cWindow handle each message first, then passes commands,
 * notifications, scrolls and keys to the control objects in m_vControls. WM_INITDIALOG subclasses
 * the window with StaticDlgProc, measures the frame, builds the optional scroll bars and installs
 * the keyboard hook. Both EndDlg and initialisation empty the control list, and bits 2 and 4 of
 * the options hide and disable the window list's controls while the dialog is up.
 */
#include "shell/cDialog.h"

#include "core/MainWindow.h"
#include "core/MessageBox.h"
#include "platform/win/WinKeyboard.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinScrollBar.h"
#include "shell/WindowList.h"

namespace {

// The requests the keys make of the dialog's scroll bars: {key, message, request}.
struct KeyScroll {
    int32_t nKey;
    UINT nMessage;
    WORD nRequest;
};
// Home and End scroll by a page sideways, not to either end; each listed key posts one request.
constexpr KeyScroll kKeyScrolls[] = {
    {VK_PRIOR, WM_VSCROLL, SB_PAGEUP},  {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN},  {VK_HOME, WM_HSCROLL, SB_PAGELEFT},
    {VK_END, WM_HSCROLL, SB_PAGERIGHT}, {VK_LEFT, WM_HSCROLL, SB_LINELEFT},  {VK_RIGHT, WM_HSCROLL, SB_LINERIGHT},
    {VK_UP, WM_VSCROLL, SB_LINEUP},     {VK_DOWN, WM_VSCROLL, SB_LINEDOWN},
};

}  // namespace

cDialog::cDialog(uint16_t nResourceId, cWindow* lpOwner, int32_t bModal, cWindowList* lpList)
{
    m_bModal = bModal;
    SetUpWindow(nResourceId, lpOwner ? lpOwner->m_hWnd : nullptr, lpList);
}

// A window still open is ended first with code 0; a failed removal from the window list shows an
// error box, but destruction goes on.
cDialog::~cDialog()
{
    if (m_hWnd && IsWindow(m_hWnd)) EndDlg(0);
    if (m_lpWindowList && !m_lpWindowList->RemoveWindow(this)) ErrorBoxF("ウインドウの破棄に失敗！");
    m_lpWindowList = nullptr;   // the entry is gone; the cWindow part has nothing left to remove
}

void cDialog::ReportMissingControl(uint16_t nId)
{
    DebugErrorBoxF("コントロールID 【%u】 が見つかりません！", static_cast<unsigned>(nId));
    PostCloseRequest();
}

// Returns 0 without showing anything when the window already exists. DialogBoxParamA returns only
// once the dialog has ended, giving the EndDialog code or -1 when the dialog cannot be made. The
// window is then gone, so the handle and subclass flag are cleared for the next run.
INT_PTR cDialog::DoModal(int32_t nOptions)
{
    if (m_hWnd && IsWindow(m_hWnd)) return 0;
    EndDlg(0);
    m_bModeless = 0;
    m_nModalOptions = nOptions;
    if (m_lpWindowList && (nOptions & 2)) m_lpWindowList->ShowControls(0);
    if (m_lpWindowList && (nOptions & 4)) m_lpWindowList->EnableControls(0);
    const INT_PTR code = DialogBoxParamA(m_hInstance, m_nResourceId, m_hOwner, m_lpDlgProc,
                                         reinterpret_cast<LPARAM>(this));
    m_hWnd = nullptr;
    m_bSubclassed = 0;
    if (m_lpWindowList && (nOptions & 2)) m_lpWindowList->ShowControls(1);
    if (m_lpWindowList && (nOptions & 4)) m_lpWindowList->EnableControls(1);
    return code;
}

// The list is emptied even without a window, so no control is called after the end; a modeless
// window must be destroyed, a modal one ended so that DialogBoxParamA returns nCode.
void cDialog::EndDlg(INT_PTR nCode)
{
    m_nEndCode = nCode;
    m_vControls.clear();
    if (!m_hWnd || !IsWindow(m_hWnd)) return;
    if (m_bModeless) DestroyWindow(m_hWnd);
    else EndDialog(m_hWnd, nCode);
}

void cDialog::DataToControls()
{
    for (cControl* c : m_vControls) c->ToControl();
}

void cDialog::DataFromControls()
{
    for (cControl* c : m_vControls) c->FromControl();
}

// Finds its object through the DLG_CLASS property and forwards every message unchanged; without an
// object or saved procedure it returns 0. On WM_DESTROY the old procedure goes back before
// forwarding, so later messages skip this lookup.
LRESULT cDialog::StaticDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* dialog = static_cast<cDialog*>(GetPropA(hWnd, "DLG_CLASS"));
    if (!dialog || !dialog->m_lpPrevProc) return 0;
    WNDPROC previous = dialog->m_lpPrevProc;
    if (message == WM_DESTROY) {
        // The window goes: its procedure and properties are put back as they were.
        SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(hWnd, "DLG_CLASS");
        RemovePropA(hWnd, "cHook");
    }
    return CallWindowProcA(previous, hWnd, message, wParam, lParam);
}

void cDialog::OnInitDialog()
{
    m_vControls.clear();
    if (m_bModeless && m_lpWindowList) m_lpWindowList->AddWindow(this);
    if (!m_bSubclassed) {
        SetPropA(m_hWnd, "DLG_CLASS", this);
        m_lpPrevProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&cDialog::StaticDlgProc)));
        m_bSubclassed = 1;
    }
    RECT rc{};
    if (GetWindowRect(m_hWnd, &rc)) {
        m_nCurX = rc.left;
        m_nCurY = rc.top;
        // Runs on the first initialisation or while the size is unset; once m_bClientFromResource
        // is 1, every later one measures again. Example: a 300 by 200 window with 3-pixel frames
        // and a 19-pixel caption gives a client of 294 by 175 (200 - 3 - 19 - 3).
        if (m_nClientW <= 0 || m_nClientH <= 0 || m_bClientFromResource) {
            // The resource decides the size: the metrics follow the window as created.
            m_dwStyle = static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, -16));
            m_nOuterW = rc.right - rc.left;
            m_nOuterH = rc.bottom - rc.top;
            m_nFrameLeft = m_nFrameRight = GetSystemMetrics(SM_CXDLGFRAME);
            // WS_CAPTION is two style bits, so the caption counts only when both are set.
            m_nFrameTop = GetSystemMetrics(SM_CYDLGFRAME) + ((m_dwStyle & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0);
            m_nFrameBottom = GetSystemMetrics(SM_CYDLGFRAME);
            m_nClientW = m_nOuterW - m_nFrameLeft - m_nFrameRight;
            m_nClientH = m_nOuterH - m_nFrameTop - m_nFrameBottom;
            m_nClientW = m_nClientW > 0 ? m_nClientW : 0;
            m_nClientH = m_nClientH > 0 ? m_nClientH : 0;
            m_bClientFromResource = 1;
        } else if (!m_bClientFromResource) {
            SetClientSize(m_nClientW, m_nClientH);
        }
    }
    // The scroll bars stand in the room the scroll options added to the client area.
    const int32_t nScrollW = GetSystemMetrics(SM_CXVSCROLL), nScrollH = GetSystemMetrics(SM_CYHSCROLL);
    // Option bit 1 makes the horizontal bar and bit 2 the vertical one; these rectangles are
    // provisional until LayOutScrollBars places them.
    if ((m_nScrollOptions & 1) && m_HScroll.Create(this, false, RECT{0, 0, m_nClientW, nScrollH}))
        AddControl(&m_HScroll);
    if ((m_nScrollOptions & 2) && m_VScroll.Create(this, true, RECT{0, 0, nScrollW, m_nClientH}))
        AddControl(&m_VScroll);
    LayOutScrollBars(m_nClientW, m_nClientH);
    CenterWindow();
    if (!m_Hook.KeyboardHook(m_hWnd, m_bModeless)) ErrorBoxF("KeyboardHookに失敗!");
    GetCursorClientPos(0, 7);
    m_StartCursor = m_Cursor;
}

// Only the first control with this id and a notification it takes gets the call: edits EN_UPDATE
// or EN_KILLFOCUS, list kind A code 1, list kind B codes 1 and 5.
void cDialog::OnCommand(WPARAM wParam, LPARAM)
{
    const uint16_t id = LOWORD(wParam);
    const uint16_t code = HIWORD(wParam);
    for (cControl* c : m_vControls) {
        if (c->m_nId != id) continue;
        const int32_t kind = c->m_nKind;
        if (kind == kControlAttachedEdit || kind == kControlEdit) {
            if (code == EN_UPDATE) c->OnChange();
            else if (code == EN_KILLFOCUS) c->OnKillFocus();
            else continue;
        } else if (kind == kControlListA) {
            if (code == 1) c->OnChange();
            else continue;
        } else if (kind == kControlListB) {
            if (code == 1) c->OnChange();
            else if (code == 5) c->OnKillFocus();
            else continue;
        } else {
            continue;
        }
        break;   // only the first control that takes the notification
    }
    // After every command, whatever its id, each kind B list has redrawing switched off and then
    // gets OnRedraw.
    for (cControl* c : m_vControls) {
        if (c->m_nKind != kControlListB) continue;
        if (c->m_hWnd) SendMessage(c->m_hWnd, WM_SETREDRAW, 0, 0);
        c->OnRedraw();
    }
}

// Example with 17-pixel bars and a 400 by 300 client holding both: horizontal (0, 283)-(383, 300),
// vertical (383, 0)-(400, 283); a bar never created is left alone.
void cDialog::LayOutScrollBars(int32_t nClientW, int32_t nClientH)
{
    const int32_t nScrollW = GetSystemMetrics(SM_CXVSCROLL), nScrollH = GetSystemMetrics(SM_CYHSCROLL);
    const bool bH = m_HScroll.m_hWnd != nullptr, bV = m_VScroll.m_hWnd != nullptr;
    // With both, the corner between them belongs to neither.
    if (bH) m_HScroll.Move(RECT{0, nClientH - nScrollH, nClientW - (bV ? nScrollW : 0), nClientH});
    if (bV) m_VScroll.Move(RECT{nClientW - nScrollW, 0, nClientW, nClientH - (bH ? nScrollH : 0)});
}

void cDialog::OnRefresh()
{
    for (cControl* c : m_vControls)
        if (c->m_nKind == kControlListA || c->m_nKind == kControlListB) c->OnListRefresh();
}

LRESULT cDialog::OnMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stored before cWindow sees WM_INITDIALOG, so its handler and OnInitDialog work on this
    // window; the base handler's result is what this method returns.
    if (message == WM_INITDIALOG) m_hWnd = hWnd;
    const LRESULT handled = cWindow::OnMessage(hWnd, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        if (m_lpWindowList && (m_nModalOptions & 2)) m_lpWindowList->ShowControls(1);
        if (m_lpWindowList && (m_nModalOptions & 4)) m_lpWindowList->EnableControls(1);
        break;
    case WM_NOTIFY:
        for (cControl* c : m_vControls)
            if (c->OnNotify(static_cast<int32_t>(wParam), reinterpret_cast<void*>(lParam))) break;
        break;
    case WM_SIZE:
        LayOutScrollBars(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        for (cScrollBar* bar : {&m_HScroll, &m_VScroll}) {
            // Only the bar whose handle came in lParam scrolls, and a change repaints; every
            // control still sees the message afterwards.
            if (bar->m_hWnd == nullptr || reinterpret_cast<HWND>(lParam) != bar->m_hWnd) continue;
            if (bar->Scroll(LOWORD(wParam), HIWORD(wParam))) OnPaint();
        }
        for (cControl* c : m_vControls) c->OnScroll(message, wParam, lParam);
        break;
    case WM_KEYDOWN:
        for (const KeyScroll& k : kKeyScrolls) {
            if (static_cast<int32_t>(wParam) != k.nKey) continue;
            const cScrollBar& bar = k.nMessage == WM_VSCROLL ? m_VScroll : m_HScroll;
            // The bar's handle goes with the post so the scroll case finds that bar; if the bar
            // was never made the handle is null and only the controls see it.
            PostMessage(hWnd, k.nMessage, MAKEWPARAM(k.nRequest, 0), reinterpret_cast<LPARAM>(bar.m_hWnd));
        }
        if (!m_bModeless) {
            const int32_t ctrl = (GetAsyncKeyState(VK_CONTROL) & 0x8000) ? 1 : 0;
            for (cControl* c : m_vControls) c->OnKey(static_cast<int32_t>(wParam), lParam, ctrl);
        }
        break;
    case WM_INITDIALOG:
        OnInitDialog();
        break;
    case kHookedKeyMessage:
        // Keys caught by the hook are sent back synchronously as WM_KEYDOWN, so they take the same
        // path.
        SendMessage(hWnd, WM_KEYDOWN, wParam, lParam);
        break;
    default:
        break;
    }
    return handled;
}

LRESULT cDialog::SharedDialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT handled = OnMessage(hWnd, message, wParam, lParam);
    // WM_DESTROY and WM_CLOSE always count as handled; WM_CLOSE ends the dialog with code 0
    // instead of the default close handling.
    if (message == WM_DESTROY) return 1;
    if (message == WM_CLOSE) {
        EndDlg(0);
        return 1;
    }
    return handled ? 1 : 0;
}
