#pragma once
// The dialog manager's side of scroll bars (platform/win/WinScrollBar.h): their window class, the
// parts a bar is drawn with, and clicks on them. Not for game code.
#include "platform/win/DialogInternal.h"

namespace dlg {

void RegisterScrollBarClass();

// The parts of a bar standing at rect (in whatever coordinates rect is given): the arrow towards
// the range's start, the one towards its end, and the thumb when the bar has one.
struct SCROLLBARLAYOUT {
    bool bVertical = false;
    bool bThumb = false;
    RECT rcLess{}, rcMore{}, rcThumb{};
};
// False when the control is no scroll bar.
bool ScrollBarLayout(const Control& control, const RECT& rect, SCROLLBARLAYOUT* layout);

// A click at (x, y) of the dialog's client area on one of its bars: the request of the part hit
// goes to the dialog, then SB_ENDSCROLL.
void ClickScrollBar(Dialog& dialog, const Control& control, int x, int y);

}  // namespace dlg
