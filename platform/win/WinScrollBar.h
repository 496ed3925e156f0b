#pragma once
// Scroll bars: child windows of class "ScrollBar" in a dialog, horizontal (SBS_HORZ) or vertical
// (SBS_VERT), each with a range, a page and a position. The dialog manager draws them with their
// arrows and a thumb whose length shows the page. A click on an arrow asks the dialog for a line, a
// click beside the thumb for a page: WM_HSCROLL or WM_VSCROLL with the request in the low word of
// wParam and the bar's window as lParam, then SB_ENDSCROLL; the dialog moves the position itself.
// A bar whose page holds its whole range has no thumb and asks for nothing.
#include "platform/win/WinDialog.h"

constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;

// Scroll requests (the low word of WM_HSCROLL's and WM_VSCROLL's wParam; for the thumb requests
// the high word is the position).
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_ENDSCROLL = 8;

// Only scroll bar controls are served: the bar argument is SB_CTL, the window the bar itself.
constexpr int SB_CTL = 2;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
// The messages behind the two calls, which reach the bar through its window procedure.
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

// Sets what the mask names. The page is kept within the range's size and the position within
// min .. max - (page - 1), so that the last page ends at max. Returns the position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
// Fills what the mask names; false when hwnd is not a scroll bar.
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
