#pragma once
// A dialog's scroll bar, bound to its scroll position. The dialog makes one along its bottom edge
// and one along its right edge when its scroll options ask for them, and moves their positions on
// the scroll requests.
#include <cstdint>

#include "shell/cControl.h"

// The set-up of a bar: its control id, its range, its page and whether setting them redraws it.
struct SCROLLBARSETUP {
    uint16_t nId = 0;
    int32_t nMin = 0;
    int32_t nMax = 0;
    int32_t nPage = 0;
    int32_t bRedraw = 1;
};

class cScrollBar : public cControl {
public:
    explicit cScrollBar(const SCROLLBARSETUP& setup);
    ~cScrollBar() override;

    // Makes the bar's window in the dialog, at a rectangle of its client area, subclasses it and
    // gives it the set-up's range and page. False when the window cannot be made.
    bool Create(cDialog* lpDialog, bool bVertical, const RECT& rc);
    // Puts the bar's window under this object's procedure (the property "CTRL_SCROLL_CLASS" leads
    // the procedure to the object).
    void Subclass(HWND hWnd);
    void Move(const RECT& rc);
    // Serves a scroll request (the low and high words of the message's wParam): moves the position
    // as asked, the bar keeping it within its range, and reads it back. True when it changed.
    bool Scroll(uint16_t nRequest, uint16_t nThumb);
    // The position as last read from the bar.
    int32_t GetPos() const { return m_nPos; }

    static LRESULT StaticScrollProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    SCROLLBARSETUP m_Setup;
    int32_t m_nPos = 0;
    int32_t m_bVertical = 0;
    WNDPROC m_lpPrevProc = nullptr;

private:
    void ReadPos();
    void Unsubclass();
};
