// The dialog's scroll bars: the scroll options make them along the bottom and right edges, the keys
// and clicks scroll them, each bar keeps its position within its range and reports it, the dialog
// repaints when a position changed, and a bar's window drops the right button's release.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "platform/win/WinKeyboard.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinScrollBar.h"
#include "shell/WindowList.h"
#include "shell/cDialog.h"
#include "tests/platform/TestWindow.h"

namespace {

// The resource id under which RegisterScrollTemplate files the test dialog; cDialog and
// CreateDialogParamA both use it below.
constexpr int kScrollTestResource = 901;
constexpr uint16_t kOk = 1000;
constexpr uint16_t kClickBar = 1001;   // pressing it clicks the next place on a bar
// The test dialog's client size. The options test expects the bars just outside it, along the
// bottom and right edges.
constexpr int32_t kClientW = 200, kClientH = 120;

void RegisterScrollTemplate()
{
    DIALOGTEMPLATE t;
    // The template holds only the two buttons. The scroll bars are not in it; they come from the
    // scroll options given to the dialog.
    t.style = WS_VISIBLE | DS_MODALFRAME | WS_CAPTION;
    t.font = "ＭＳ Ｐゴシック";
    t.pointSize = 9;
    t.cx = 100;
    t.cy = 60;
    t.items = {{kOk, DialogItemKind::DefPushButton, "OK", 10, 10, 40, 14, WS_TABSTOP},
               {kClickBar, DialogItemKind::PushButton, "Click", 10, 30, 40, 14, WS_TABSTOP}};
    RegisterDialogTemplate(kScrollTestResource, t);
}

// Places on the bars, clicked through the dialog manager as the player's mouse would.
enum class Place { VerticalLessArrow, VerticalMoreArrow, VerticalTrackEnd, HorizontalLessArrow, HorizontalTrackEnd };

struct Logged {
    int32_t nH, nV, nPaints;
    uint64_t nBarsPicture;   // a fingerprint of the bars as drawn
    // Equality leaves out the picture fingerprint, which the expected values cannot know; the test
    // compares the fingerprints of consecutive entries instead.
    bool operator==(const Logged& o) const { return nH == o.nH && nV == o.nV && nPaints == o.nPaints; }
};
// gtest finds PrintTo by argument lookup and uses it to show a Logged value in failure messages.
void PrintTo(const Logged& l, std::ostream* os) { *os << "{h " << l.nH << ", v " << l.nV << ", paints " << l.nPaints << "}"; }

// A dialog with both scroll options. It logs the bars' positions after every scroll request it
// serves, counts its repaints, and on OK keeps where its bars stood.
class cScrollTestDialog : public cDialog {
public:
    explicit cScrollTestDialog(int32_t nOptions) : cDialog(kScrollTestResource, nullptr, 1, &WindowList)
    {
        // The static pointer lets the capture-free lambda below reach the object. The dialog built
        // most recently receives every message.
        s_lpTarget = this;
        m_lpDlgProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR { return s_lpTarget->WindowProc(h, m, w, l); };
        SetWindowGeometry(kClientW, kClientH, 100, 100, 640, 480, WS_CAPTION, 0, 0, 0, 0, nOptions);
        // With a position kept at no more than max minus page plus one, the horizontal bar stops
        // at 99-10+1 = 90 and the vertical one at 14-5+1 = 10.
        m_HScroll.m_Setup = SCROLLBARSETUP{kDialogScrollBarIds[0], 0, 99, 10, 1};
        m_VScroll.m_Setup = SCROLLBARSETUP{kDialogScrollBarIds[1], 0, 14, 5, 1};
    }
    LRESULT WindowProc(HWND h, UINT m, WPARAM w, LPARAM l) override
    {
        // The shared procedure serves the message first, so the logged positions are the ones
        // after the scroll. SB_ENDSCROLL is not logged, keeping one entry per step, which the size
        // check in the key test relies on.
        const LRESULT result = SharedDialogProc(h, m, w, l);
        if ((m == WM_HSCROLL || m == WM_VSCROLL) && LOWORD(w) != SB_ENDSCROLL)
            m_vLog.push_back(Logged{m_HScroll.GetPos(), m_VScroll.GetPos(), m_nPaints, BarsPicture()});
        return result;
    }
    // The paint count lets each log entry show whether its scroll repainted the dialog.
    void OnPaint() override { ++m_nPaints; }
    void OnCommand(WPARAM w, LPARAM l) override
    {
        cDialog::OnCommand(w, l);
        // The Click button plays the next queued place on the bars. The point is worked out from
        // the bar's current rectangle and clicked through the host, so each ClickBar action uses
        // up one entry of m_vClicks, in order.
        if (LOWORD(w) == kClickBar && !m_vClicks.empty()) {
            const POINT at = PointOf(m_vClicks.front());
            m_vClicks.pop_front();
            DialogHostClick(at.x, at.y);
        }
        if (LOWORD(w) != kOk) return;
        // Where the bars stand in the client area, and whether they are among the controls.
        for (cScrollBar* bar : {&m_HScroll, &m_VScroll}) {
            RECT rc{};
            // A bar never created, or one whose rectangle cannot be read, is recorded as an empty
            // RECT, which is what the cases for absent bars expect.
            const bool shown = bar->m_hWnd != nullptr && GetWindowRect(bar->m_hWnd, &rc);
            RECT dialog{};
            GetWindowRect(m_hWnd, &dialog);
            // Screen rectangles become client coordinates by subtracting the dialog's top-left
            // corner plus its frame. For example, a horizontal bar under the 200x120 client comes
            // out as 0,120 to 200,137.
            const LONG ox = dialog.left + m_nFrameLeft, oy = dialog.top + m_nFrameTop;
            m_vBarRects.push_back(shown ? RECT{rc.left - ox, rc.top - oy, rc.right - ox, rc.bottom - oy} : RECT{});
            // Records whether the bar object is in the dialog's control list, which the options
            // test compares with the low two bits of nOptions.
            m_vListed.push_back(std::find(m_vControls.begin(), m_vControls.end(), bar) != m_vControls.end());
        }
        // The dialog ends only after the measuring, while the bar windows still exist; once
        // DoModal returns they are gone.
        EndDlg(1);
    }

    POINT PointOf(Place place) const
    {
        RECT v{}, h{};
        GetWindowRect(m_VScroll.m_hWnd, &v);
        GetWindowRect(m_HScroll.m_hWnd, &h);
        // Points lie on each bar's centre line: the arrows are hit 3 pixels in from an end, and
        // the track 20 pixels in, beyond the arrow.
        const LONG vx = (v.left + v.right) / 2, hy = (h.top + h.bottom) / 2;
        switch (place) {
        case Place::VerticalLessArrow: return POINT{vx, v.top + 3};
        case Place::VerticalMoreArrow: return POINT{vx, v.bottom - 3};
        case Place::VerticalTrackEnd: return POINT{vx, v.bottom - 20};   // just above the lower arrow
        case Place::HorizontalLessArrow: return POINT{h.left + 3, hy};
        case Place::HorizontalTrackEnd: return POINT{h.right - 20, hy};
        }
        // Reached only for a value outside the enum.
        return POINT{};
    }
    uint64_t BarsPicture() const
    {
        // The screen is rendered afresh for every log entry and read as rows of 640 values. Only
        // pixels inside the bars' rectangles feed the hash, so other parts of the dialog cannot
        // change the fingerprint.
        const std::vector<uint32_t> screen = RenderDialogScreen();
        uint64_t hash = 0xCBF29CE484222325ull;
        for (const cScrollBar* bar : {&m_HScroll, &m_VScroll}) {
            RECT rc{};
            if (!bar->m_hWnd || !GetWindowRect(bar->m_hWnd, &rc)) continue;
            for (LONG y = rc.top; y < rc.bottom; ++y)
                for (LONG x = rc.left; x < rc.right; ++x) hash = (hash ^ screen[static_cast<size_t>(y * 640 + x)]) * 0x100000001B3ull;
        }
        return hash;
    }

    std::deque<Place> m_vClicks;
    std::vector<Logged> m_vLog;
    int32_t m_nPaints = 0;
    std::vector<RECT> m_vBarRects;   // horizontal, vertical
    std::vector<bool> m_vListed;
    static cScrollTestDialog* s_lpTarget;
};
cScrollTestDialog* cScrollTestDialog::s_lpTarget = nullptr;

class DialogScrollBars : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDialogHost();
        RegisterScrollTemplate();
    }
};

// These build the actions the key test queues: a key press, and a click on the Click button that
// plays the next place.
DIALOGACTION Press(int vk) { return {DialogActionKind::Key, vk, {}}; }
DIALOGACTION ClickBar() { return {DialogActionKind::Click, kClickBar, {}}; }

TEST_F(DialogScrollBars, KeysAndClicksScrollTheBarsWithinTheirRanges)
{
    // Horizontal: 0..99, a page of 10 (positions 0..90); vertical: 0..14, a page of 5 (0..10).
    struct Step {
        const char* lpName;
        DIALOGACTION action;
        int32_t nH, nV;
        bool bMoved;
    };
    // Each step gives the positions expected after it and whether it moved anything. From vertical
    // 4, a Page Up of 5 would reach -1 and is held at 0. A third Page Down at 10 has nowhere to
    // go, so it causes no paint and leaves the same picture. The track below a thumb at 2 moves a
    // page, to 7.
    const Step steps[] = {
        {"Page Down", Press(VK_NEXT), 0, 5, true},
        {"Page Down", Press(VK_NEXT), 0, 10, true},
        {"Page Down at the last page", Press(VK_NEXT), 0, 10, false},
        {"Up", Press(VK_UP), 0, 9, true},
        {"Page Up", Press(VK_PRIOR), 0, 4, true},
        {"Page Up past the start", Press(VK_PRIOR), 0, 0, true},
        {"End: a page right", Press(VK_END), 10, 0, true},
        {"Right", Press(VK_RIGHT), 11, 0, true},
        {"Left", Press(VK_LEFT), 10, 0, true},
        {"Home: a page left", Press(VK_HOME), 0, 0, true},
        {"Home at the start", Press(VK_HOME), 0, 0, false},
        {"Down", Press(VK_DOWN), 0, 1, true},
        {"the lower arrow", ClickBar(), 0, 2, true},
        {"the track below the thumb", ClickBar(), 0, 7, true},
        {"the upper arrow", ClickBar(), 0, 6, true},
        {"the track right of the thumb", ClickBar(), 10, 6, true},
        {"the left arrow", ClickBar(), 9, 6, true},
    };
    // Options 3 create both bars.
    cScrollTestDialog dialog(3);
    // One place for each ClickBar step, in the same order as those steps.
    dialog.m_vClicks = {Place::VerticalMoreArrow, Place::VerticalTrackEnd, Place::VerticalLessArrow,
                        Place::HorizontalTrackEnd, Place::HorizontalLessArrow};
    // The steps are queued ahead of the OK click, so the dialog serves all of them before it ends.
    for (const Step& s : steps) HostQueueDialogAction(s.action);
    Queue(DialogActionKind::Click, kOk);
    ASSERT_EQ(dialog.DoModal(0), 1);

    // Every step, including those that move nothing, produces exactly one served scroll request
    // and so one entry.
    ASSERT_EQ(dialog.m_vLog.size(), std::size(steps));
    int32_t nPaints = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i << ": " << s.lpName);
        // Paints accumulate: the expected count at a step is the number of moving steps up to and
        // including it.
        nPaints += s.bMoved ? 1 : 0;
        // The 0 given as the picture is ignored by operator==.
        EXPECT_EQ(dialog.m_vLog[i], (Logged{s.nH, s.nV, nPaints, 0}));
        // The bars are drawn where their positions are: a move changes the picture.
        if (i > 0) {
            EXPECT_EQ(dialog.m_vLog[i].nBarsPicture != dialog.m_vLog[i - 1].nBarsPicture, s.bMoved);
        }
    }
    // The last step's positions are still readable from the objects after the dialog has closed.
    EXPECT_EQ(dialog.m_HScroll.GetPos(), 9);
    EXPECT_EQ(dialog.m_VScroll.GetPos(), 6);
}

TEST_F(DialogScrollBars, TheOptionsMakeTheBarsAlongTheBottomAndRightEdges)
{
    constexpr int32_t kBar = 17;   // the system's scroll bar width and height
    struct Case {
        int32_t nOptions;
        RECT rcH, rcV;   // empty: no bar
    };
    const Case cases[] = {
        {0, RECT{}, RECT{}},
        {1, RECT{0, kClientH, kClientW, kClientH + kBar}, RECT{}},
        {2, RECT{}, RECT{kClientW, 0, kClientW + kBar, kClientH}},
        // With both, the corner between them is neither's.
        {3, RECT{0, kClientH, kClientW, kClientH + kBar}, RECT{kClientW, 0, kClientW + kBar, kClientH}},
    };
    auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nOptions);
        Queue(DialogActionKind::Click, kOk);
        // A fresh dialog for each case. The OK click queued just before is its only action, so the
        // bars are measured and the dialog ends at once.
        cScrollTestDialog dialog(c.nOptions);
        ASSERT_EQ(dialog.DoModal(0), 1);
        ASSERT_EQ(dialog.m_vBarRects.size(), 2u);
        EXPECT_TRUE(same(dialog.m_vBarRects[0], c.rcH)) << dialog.m_vBarRects[0].left << "," << dialog.m_vBarRects[0].top
                                                         << " " << dialog.m_vBarRects[0].right << "," << dialog.m_vBarRects[0].bottom;
        EXPECT_TRUE(same(dialog.m_vBarRects[1], c.rcV)) << dialog.m_vBarRects[1].left << "," << dialog.m_vBarRects[1].top
                                                         << " " << dialog.m_vBarRects[1].right << "," << dialog.m_vBarRects[1].bottom;
        EXPECT_EQ(dialog.m_vListed[0], (c.nOptions & 1) != 0);
        EXPECT_EQ(dialog.m_vListed[1], (c.nOptions & 2) != 0);
        // The window went with the dialog; the object no longer leads anywhere.
        EXPECT_EQ(dialog.m_HScroll.m_hWnd, nullptr);
        EXPECT_EQ(dialog.m_VScroll.m_hWnd, nullptr);
    }
}

// A dialog procedure that handles nothing; the dialog exists only to own the bar created below.
INT_PTR AnswerNothing(HWND, UINT, WPARAM, LPARAM) { return 0; }

TEST_F(DialogScrollBars, ABarKeepsItsPageAndPositionWithinItsRange)
{
    struct Case {
        int nMin, nMax;
        UINT nPage;
        int nPos;
        UINT nPageKept;
        int nPosKept;
    };
    // Worked cases. In 0..99 with page 10, 95 is held at 99-10+1 = 90. A page of 20 over 0..9 is
    // cut to 10, the whole range, which leaves only position 0. In -10..10 with page 1, 15 is held
    // at 10.
    const Case cases[] = {
        {0, 99, 10, 95, 10, 90},      // the last page ends at max
        {0, 99, 10, -5, 10, 0},
        {0, 99, 0, 99, 0, 99},        // without a page every position up to max
        {0, 9, 20, 3, 10, 0},         // a page larger than the range holds all of it
        {-10, 10, 1, 15, 1, 10},
        {5, 5, 1, 7, 1, 5},
    };
    HWND hDialog = CreateDialogParamA(nullptr, kScrollTestResource, nullptr, AnswerNothing, 0);
    ASSERT_NE(hDialog, nullptr);
    // The child id 77 travels in the menu parameter, as for Win32 child windows, and GetDlgItem
    // finds the bar by it.
    HWND hBar = CreateWindowEx(0, "ScrollBar", "", WS_CHILD | SBS_VERT, 0, 0, 17, 100, hDialog,
                               reinterpret_cast<void*>(static_cast<intptr_t>(77)), nullptr, nullptr);
    ASSERT_NE(hBar, nullptr);
    EXPECT_EQ(GetDlgItem(hDialog, 77), hBar);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nMin << ".." << c.nMax << " page " << c.nPage << " at " << c.nPos);
        // SetScrollInfo returns the position it kept, so the clamping is checked both in the
        // return value and in the read-back.
        SCROLLINFO set{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, c.nMin, c.nMax, c.nPage, c.nPos, 0};
        EXPECT_EQ(SetScrollInfo(hBar, SB_CTL, &set, 1), c.nPosKept);
        SCROLLINFO got{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(hBar, SB_CTL, &got));
        EXPECT_EQ(got.nMin, c.nMin);
        EXPECT_EQ(got.nMax, c.nMax);
        EXPECT_EQ(got.nPage, c.nPageKept);
        EXPECT_EQ(got.nPos, c.nPosKept);
    }
    // Destroying the dialog takes its child bar with it.
    DestroyWindow(hDialog);
    SCROLLINFO gone{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_FALSE(GetScrollInfo(hBar, SB_CTL, &gone)) << "the bar went with its dialog";
}

// What the procedure below a subclassed bar receives.
std::vector<UINT> g_Received;
// Set by RecordingProc at WM_DESTROY. They capture whether the subclass was already undone when
// the underlying procedure saw the message.
bool g_bProcedureBackAtDestroy = false;
bool g_bPropertyGoneAtDestroy = false;

// The procedure underneath the subclass. It records each message it gets and, at WM_DESTROY,
// checks that the window procedure is itself again and that the CTRL_SCROLL_CLASS property is
// gone.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    g_Received.push_back(message);
    if (message == WM_DESTROY) {
        g_bProcedureBackAtDestroy = GetWindowLongPtrA(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&RecordingProc);
        g_bPropertyGoneAtDestroy = GetPropA(hwnd, "CTRL_SCROLL_CLASS") == nullptr;
    }
    return 0;
}

TEST(ScrollBarSubclass, DropsTheRightButtonsReleaseAndPutsTheProcedureBackAtTheEnd)
{
    ResetDialogHost();
    HWND hwnd = CreateTestWindow("ScrollBarSubclassTest", RecordingProc);
    ASSERT_NE(hwnd, nullptr);
    cScrollBar bar(SCROLLBARSETUP{});
    // Subclassing puts the bar's procedure in front of RecordingProc; every message it passes on
    // reaches RecordingProc.
    bar.Subclass(hwnd);
    // Cleared after subclassing, so messages from creating and subclassing the window are not
    // counted.
    g_Received.clear();
    for (UINT message : {WM_RBUTTONUP, WM_LBUTTONUP, static_cast<UINT>(0x0204) /* right button down */, SBM_GETSCROLLINFO})
        SendMessage(hwnd, message, 0, 0);
    // Only WM_RBUTTONUP is dropped; the left release, the right press and the scroll bar message
    // all pass through, in order.
    EXPECT_EQ(g_Received, (std::vector<UINT>{WM_LBUTTONUP, 0x0204, SBM_GETSCROLLINFO}));
    // Destruction undoes the subclass before WM_DESTROY reaches the underlying procedure, and
    // clears the object's handle.
    DestroyWindow(hwnd);
    ASSERT_FALSE(g_Received.empty());
    EXPECT_EQ(g_Received.back(), WM_DESTROY);
    EXPECT_TRUE(g_bProcedureBackAtDestroy);
    EXPECT_TRUE(g_bPropertyGoneAtDestroy);
    EXPECT_EQ(bar.m_hWnd, nullptr);
}

}  // namespace
