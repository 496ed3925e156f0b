// The layer's dialog manager on the headless host: templates, notifications, default button,
// keyboard hook and composition, edit keys, properties, subclassing, drawing and the script.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/Host.h"
#include "platform/win/DialogInternal.h"
#include "platform/win/HostDialog.h"
#include "platform/win/HostInput.h"
#include "platform/win/WinDialog.h"
#include "platform/win/WinKeyboard.h"
#include "platform/win/WinMessage.h"

namespace {

// Id of the dialog template that SetUp registers before each test; the scrolling test registers
// its own two-box template under the next id, 701, so the two never replace each other.
constexpr int kResource = 700;

// What the dialog procedures record during a test; SetUp resets it, and so does each case of the
// table-driven test. CheckStateProc and DrawProc also use the commands pairs to hold check states
// and pixel results, not just ids and codes.
struct Seen {
    std::vector<std::pair<int, int>> commands;   // id, code
    LPARAM initParam = 0;
    // When set, TestProc answers 0 to every message, WM_INITDIALOG included, and never calls
    // EndDialog.
    bool ignoreAll = false;
    // Text of edit box 30 as read at its latest EN_UPDATE, so it ends up holding the text after
    // the last change.
    std::string editAtUpdate;
};
Seen g_Seen;

// Records the init parameter and each WM_COMMAND, and ends the dialog on OK (id 1) or Cancel (id
// 2) with 100 plus the id; a click on Cancel therefore makes DialogBoxParamA return 102.
INT_PTR TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_Seen.ignoreAll) return 0;
    if (message == WM_INITDIALOG) {
        g_Seen.initParam = lParam;
        return 1;
    }
    if (message == WM_COMMAND) {
        g_Seen.commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        if (LOWORD(wParam) == 30 && HIWORD(wParam) == EN_UPDATE) {
            char buffer[64];
            GetDlgItemText(hwnd, 30, buffer, sizeof buffer);
            g_Seen.editAtUpdate = buffer;
        }
        if (LOWORD(wParam) == 1 || LOWORD(wParam) == 2) EndDialog(hwnd, 100 + LOWORD(wParam));
        return 1;
    }
    return 0;
}

class DialogManager : public ::testing::Test {
protected:
    // Resets the host's queued actions, recorded dialogs, input method and held keys, so that no
    // test depends on what an earlier test left behind.
    void SetUp() override
    {
        HostSelect(HostKind::Headless);
        HostClearDialogActions();
        HostClearRecordedDialogs();
        HostSetInputMethodAvailable(true);
        HostReleaseAllKeys();
        g_Seen = Seen{};
        DIALOGTEMPLATE t;
        t.style = WS_VISIBLE | WS_CAPTION | DS_MODALFRAME;
        t.caption = "Test";
        t.pointSize = 9;
        t.cx = 160;
        t.cy = 100;
        // Tab order follows this list: OK, Cancel, check box 10, the radio group that begins at 20
        // (WS_GROUP), then edit 30.
        t.items = {{1, DialogItemKind::DefPushButton, "OK", 10, 70, 50, 14, WS_TABSTOP},
                   {2, DialogItemKind::PushButton, "Cancel", 70, 70, 50, 14, WS_TABSTOP},
                   {10, DialogItemKind::AutoCheckBox, "Check", 10, 10, 80, 10, WS_TABSTOP},
                   {20, DialogItemKind::AutoRadioButton, "A", 10, 25, 40, 10, WS_TABSTOP | WS_GROUP},
                   {21, DialogItemKind::AutoRadioButton, "B", 60, 25, 40, 10, WS_TABSTOP},
                   {30, DialogItemKind::Edit, "", 10, 45, 80, 14, WS_TABSTOP | WS_BORDER}};
        RegisterDialogTemplate(kResource, t);
    }
    // Queues one scripted action; the next dialog run plays the queued actions in the order they
    // were added.
    static void Act(DialogActionKind kind, int id = 0, const std::string& text = {})
    {
        HostQueueDialogAction(DIALOGACTION{kind, id, text});
    }
};

TEST_F(DialogManager, ClicksReachTheProcedureAndEndDialogReturnsTheCode)
{
    Act(DialogActionKind::Click, 10);
    Act(DialogActionKind::Click, 21);
    Act(DialogActionKind::Click, 2);
    // The 1234 must come back as the WM_INITDIALOG lParam, and 102 is 100 plus Cancel's id.
    EXPECT_EQ(DialogBoxParamA(nullptr, kResource, nullptr, TestProc, 1234), 102);
    EXPECT_EQ(g_Seen.initParam, 1234);
    const std::vector<std::pair<int, int>> expected{{10, BN_CLICKED}, {21, BN_CLICKED}, {2, BN_CLICKED}};
    EXPECT_EQ(g_Seen.commands, expected);
    EXPECT_FALSE(DialogIsOpen());
    // Id 999 was never registered, so the call fails with -1 before any procedure runs.
    EXPECT_EQ(DialogBoxParamA(nullptr, 999, nullptr, TestProc, 0), -1) << "no such template";
}

TEST_F(DialogManager, WithoutScriptEnterPressesTheDefaultButtonThenTheDialogIsClosed)
{
    // With nothing queued, Enter presses the default OK button, and TestProc ends the dialog with
    // 100 + 1.
    EXPECT_EQ(DialogBoxParamA(nullptr, kResource, nullptr, TestProc, 0), 101);
    g_Seen.ignoreAll = true;   // a dialog that ends on nothing still ends
    EXPECT_EQ(DialogBoxParamA(nullptr, kResource, nullptr, TestProc, 0), 0);
}

// Handle of the dialog, saved at WM_INITDIALOG by both CheckStateProc and SubclassingProc so that
// a test can still use it after the dialog is gone.
HWND g_hDialogForCheck = nullptr;
// Checks radio 20 at init; on OK it records the pair (checked state of 20, checked state of 21)
// and ends the dialog. It returns TRUE only for WM_INITDIALOG.
INT_PTR CheckStateProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        g_hDialogForCheck = hwnd;
        CheckDlgButton(hwnd, 20, BST_CHECKED);
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 1) {
        g_Seen.commands.emplace_back(static_cast<int>(IsDlgButtonChecked(hwnd, 20)), static_cast<int>(IsDlgButtonChecked(hwnd, 21)));
        EndDialog(hwnd, 1);
    }
    (void)lParam;
    return message == WM_INITDIALOG;
}

TEST_F(DialogManager, RadioButtonsOfAGroupExcludeEachOther)
{
    Act(DialogActionKind::Focus, 20);
    Act(DialogActionKind::Key, VK_RIGHT);   // the arrow selects the next radio of the group
    Act(DialogActionKind::Click, 1);
    DialogBoxParamA(nullptr, kResource, nullptr, CheckStateProc, 0);
    ASSERT_EQ(g_Seen.commands.size(), 1u);
    // Right arrow moved from 20 to 21 and checked it, which cleared 20: {0, 1}.
    EXPECT_EQ(g_Seen.commands[0], (std::pair<int, int>{0, 1}));
}

int g_nCheckedAtInit = 0;   // the radio button checked as the dialog opens; 0: none
// Delegates to TestProc after the optional check, so clicks are still recorded and Cancel still
// ends the dialog with 102.
INT_PTR CheckAtInitProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG && g_nCheckedAtInit != 0) CheckDlgButton(hwnd, g_nCheckedAtInit, BST_CHECKED);
    return TestProc(hwnd, message, wParam, lParam);
}

// Tab goes into a group of radio buttons at its checked one (the first when none is) and on out of
// it; Shift+Tab the same way back. Space then clicks the control that has the focus.
TEST_F(DialogManager, TabStopsAtOneRadioButtonOfAGroup)
{
    struct Case {
        const char* lpName;
        int checked;
        int tabs;          // from OK, which has the focus as the dialog opens
        bool bBackwards;
        int clicked;       // the control Space clicks; 0: the edit box, which takes no click
    };
    // Worked through the tab order: from OK, 1 Tab reaches Cancel, 2 the check box, 3 the radio
    // group and 4 the edit box. Backwards from OK, 1 Shift+Tab wraps to the edit box, 2 reaches
    // the group and 3 reaches check box 10.
    const Case cases[] = {
        {"into the group at the checked one", 21, 3, false, 21},
        {"and on out of it", 21, 4, false, 0},
        {"at the first when none is checked", 0, 3, false, 20},
        {"and on out of it past the second", 0, 4, false, 0},
        {"back into the group at the checked one", 21, 2, true, 21},
        {"back past the group", 21, 3, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        g_Seen = Seen{};
        g_nCheckedAtInit = c.checked;
        // Shift stays down across all the tabs so each one moves backwards, and it is released
        // before Space so that Space is a plain press.
        if (c.bBackwards) Act(DialogActionKind::KeyDown, VK_SHIFT);
        for (int i = 0; i < c.tabs; ++i) Act(DialogActionKind::Key, VK_TAB);
        if (c.bBackwards) Act(DialogActionKind::KeyUp, VK_SHIFT);
        Act(DialogActionKind::Key, VK_SPACE);
        Act(DialogActionKind::Click, 2);
        EXPECT_EQ(DialogBoxParamA(nullptr, kResource, nullptr, CheckAtInitProc, 0), 102);
        std::vector<std::pair<int, int>> expected;
        if (c.clicked != 0) expected.emplace_back(c.clicked, BN_CLICKED);
        expected.emplace_back(2, BN_CLICKED);
        std::vector<std::pair<int, int>> clicks;
        // Only click notifications are compared; any other notification the procedure saw is left
        // out.
        for (const auto& command : g_Seen.commands)
            if (command.second == BN_CLICKED) clicks.push_back(command);
        EXPECT_EQ(clicks, expected);
    }
    // Cleared so the checked radio does not carry into a later use of CheckAtInitProc.
    g_nCheckedAtInit = 0;
}

TEST_F(DialogManager, EditBoxTypingDeletingAndCompositionWithTheHook)
{
    // Statics, because the hook is a lambda without captures that converts to a plain function
    // pointer and so cannot reach locals.
    static std::vector<std::pair<WPARAM, bool>> hooked;
    static std::string compositionSeen;
    hooked.clear();
    compositionSeen.clear();
    HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, [](int code, WPARAM key, LPARAM lParam) -> LRESULT {
        // Bit 31 of lParam is the key's transition state in the Windows hook convention; set means
        // the key was released.
        hooked.emplace_back(key, (static_cast<uint32_t>(lParam) & 0x80000000u) != 0);
        HIMC context = ImmGetContext(GetActiveWindow());
        char buffer[32] = {};
        if (context && key == VK_RETURN) ImmGetCompositionStringA(context, GCS_COMPSTR, buffer, sizeof buffer);
        // The composition is recorded only on the press of Enter, not on its release.
        if (key == VK_RETURN && !(static_cast<uint32_t>(lParam) & 0x80000000u)) compositionSeen = buffer;
        ImmReleaseContext(GetActiveWindow(), context);
        return CallNextHookEx(nullptr, code, key, lParam);
    }, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    Act(DialogActionKind::Focus, 30);
    // Utf8ToCp932 turns "aあ" into code page 932 bytes, in which あ is two bytes.
    Act(DialogActionKind::Type, 0, Utf8ToCp932("aあ"));
    Act(DialogActionKind::Key, VK_BACK);           // the whole double-byte character goes
    Act(DialogActionKind::Compose, 0, Utf8ToCp932("かな"));
    Act(DialogActionKind::Key, VK_RETURN);         // confirms the composition only
    Act(DialogActionKind::Click, 2);
    EXPECT_EQ(DialogBoxParamA(nullptr, kResource, nullptr, TestProc, 0), 102);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(g_Seen.editAtUpdate, Utf8ToCp932("aかな"));
    int updates = 0;
    for (auto& [id, code] : g_Seen.commands)
        if (id == 30 && code == EN_UPDATE) ++updates;
    EXPECT_EQ(updates, 4) << "a, あ, Backspace, the confirmed composition";
    for (auto& [id, code] : g_Seen.commands) EXPECT_NE(id, 1) << "Enter confirming a composition pressed OK";
    EXPECT_EQ(compositionSeen, Utf8ToCp932("かな")) << "the hook sees the open composition";
    // Typed and composed text never reaches the hook; only the Key actions do, each as a press
    // followed by a release.
    const std::vector<std::pair<WPARAM, bool>> keys{{VK_BACK, false}, {VK_BACK, true}, {VK_RETURN, false}, {VK_RETURN, true}};
    EXPECT_EQ(hooked, keys);
}

// Whether the caret stands inside a box drawn on the screen: a one-pixel column, black from a row
// above the line of text to a row below it, which no glyph of the line reaches.
bool CaretDrawnIn(const std::vector<uint32_t>& screen, const RECT& box)
{
    // Worked example: a box with top 100 and bottom 124 gives top = (224 - 12) / 2 - 1 = 105, so
    // rows 105 through 118 are tested. The columns searched start one pixel in from each side,
    // which leaves the box's edge columns out.
    const int top = (box.top + box.bottom - 12) / 2 - 1;
    for (int x = box.left + 1; x < box.right - 1; ++x) {
        bool column = true;
        // A column counts only when all 14 of its pixels equal 0xFF000000.
        for (int y = top; y < top + 14 && column; ++y) column = screen[static_cast<size_t>(y) * kDialogScreenWidth + x] == 0xFF000000u;
        if (column) return true;
    }
    return false;
}

TEST_F(DialogManager, AnEditBoxTakesTextPastItsWidthOnlyWhenItScrolls)
{
    // Two boxes of the same size, 105 pixels wide with 3-pixel margins: 40 without automatic
    // scrolling, 41 with it.
    DIALOGTEMPLATE t;
    t.style = WS_VISIBLE | DS_MODALFRAME;
    t.pointSize = 9;
    t.cx = 160;
    t.cy = 60;
    t.items = {{40, DialogItemKind::Edit, "", 10, 10, 60, 14, WS_TABSTOP | WS_BORDER},
               {41, DialogItemKind::Edit, "", 10, 30, 60, 14, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL}};
    RegisterDialogTemplate(kResource + 1, t);
    HWND dialog = CreateDialogParamA(nullptr, kResource + 1, nullptr, TestProc, 0);
    ASSERT_NE(dialog, nullptr);
    const std::string typed(40, 'W');
    size_t fits = 0;
    while (fits < typed.size() && dlg::TextWidth(typed.substr(0, fits + 1)) <= 105 - 6) ++fits;
    ASSERT_LT(fits, typed.size());
    struct Case {
        int id;
        size_t kept;
    };
    // Box 40 keeps only the characters that fit, while box 41 keeps all 40.
    for (const Case& c : {Case{40, fits}, Case{41, typed.size()}}) {
        SCOPED_TRACE(c.id);
        HWND box = GetDlgItem(dialog, c.id);
        SetFocus(box);
        // Index -16 is GWL_STYLE in the Windows API, so this reads the box's style bits.
        EXPECT_EQ(GetWindowLongPtrA(box, -16) & ES_AUTOHSCROLL, c.id == 41 ? ES_AUTOHSCROLL : 0u);
        DialogHostText(typed);   // one character at a time, as the host gives them
        char text[64] = {};
        GetDlgItemText(dialog, c.id, text, sizeof text);
        EXPECT_EQ(std::string(text), typed.substr(0, c.kept));
        // Either way the caret, at the end of the text, is in view.
        RECT rc{};
        GetWindowRect(box, &rc);
        EXPECT_TRUE(CaretDrawnIn(RenderDialogScreen(), rc));
    }
    DestroyWindow(dialog);
}

TEST_F(DialogManager, AHookThatSwallowsEnterKeepsItFromTheDialog)
{
    // A nonzero return swallows Enter, so OK is never pressed and the Cancel click makes the
    // result 102 rather than 101.
    HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, [](int, WPARAM key, LPARAM) -> LRESULT { return key == VK_RETURN; },
                                   nullptr, GetCurrentThreadId());
    Act(DialogActionKind::Key, VK_RETURN);
    Act(DialogActionKind::Click, 2);
    EXPECT_EQ(DialogBoxParamA(nullptr, kResource, nullptr, TestProc, 0), 102);
    UnhookWindowsHookEx(hook);
    HostSetInputMethodAvailable(false);
    // With the input method turned off, no input context is handed out.
    EXPECT_EQ(ImmGetContext(GetActiveWindow()), nullptr);
}

LRESULT g_nSubclassCalls = 0;
WNDPROC g_lpPrevious = nullptr;
// Counts each message and then passes it on to the procedure it replaced, which SubclassingProc
// stores in g_lpPrevious when it installs this one.
LRESULT SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    ++g_nSubclassCalls;
    return CallWindowProcA(g_lpPrevious, h, m, w, l);
}

INT_PTR SubclassingProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        EXPECT_TRUE(SetPropA(hwnd, "OBJ", reinterpret_cast<HANDLE>(0x1234)));
        EXPECT_EQ(GetPropA(hwnd, "OBJ"), reinterpret_cast<HANDLE>(0x1234));
        EXPECT_EQ(GetPropA(hwnd, "OTHER"), nullptr);
        // Installs SubclassProc as the dialog's window procedure and keeps the returned old one,
        // so later messages flow through the counter first.
        g_lpPrevious = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
        g_hDialogForCheck = hwnd;
        return 1;
    }
    // Any command at all, not only OK, ends this dialog with 7.
    if (message == WM_COMMAND) EndDialog(hwnd, 7);
    return 0;
}

TEST_F(DialogManager, PropertiesAndSubclassingSeeEveryMessage)
{
    g_nSubclassCalls = 0;
    Act(DialogActionKind::Click, 1);
    EXPECT_EQ(DialogBoxParamA(nullptr, kResource, nullptr, SubclassingProc, 0), 7);
    EXPECT_GT(g_nSubclassCalls, 0);
    // Once the dialog is destroyed, looking up a property on its old handle finds nothing.
    EXPECT_EQ(GetPropA(g_hDialogForCheck, "OBJ"), nullptr) << "properties go with the window";
}

// On OK it renders the screen and records two results: (check state of box 10, whether the tick
// pixel is 0xFF202020), then (-1, whether a pixel just inside the box frame is white).
INT_PTR DrawProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && LOWORD(wParam) == 1) {
        // The check box's tick: the box is 13 x 13 at the control's left edge, centred on its height.
        RECT rc{};
        GetWindowRect(GetDlgItem(hwnd, 10), &rc);
        const std::vector<uint32_t> screen = RenderDialogScreen();
        // (top + bottom) / 2 - 6 is the 13-pixel box's top row, and the tick is sampled 8 rows
        // down and 5 columns in; for a control spanning rows 40 to 60 that gives row 52.
        const int x = rc.left + 5, y = (rc.top + rc.bottom) / 2 - 6 + 8;
        g_Seen.commands.emplace_back(IsDlgButtonChecked(hwnd, 10), screen[static_cast<size_t>(y) * kDialogScreenWidth + x] == 0xFF202020u);
        const int fx = rc.left + 1, fy = (rc.top + rc.bottom) / 2 - 6 + 1;
        g_Seen.commands.emplace_back(-1, screen[static_cast<size_t>(fy) * kDialogScreenWidth + fx] == 0xFFFFFFFFu);
        EndDialog(hwnd, 1);
    }
    return message == WM_INITDIALOG;
}

TEST_F(DialogManager, CheckBoxDrawsItsTickOnlyWhenChecked)
{
    Act(DialogActionKind::Click, 1);
    DialogBoxParamA(nullptr, kResource, nullptr, DrawProc, 0);
    Act(DialogActionKind::Click, 10);
    Act(DialogActionKind::Click, 1);
    DialogBoxParamA(nullptr, kResource, nullptr, DrawProc, 0);
    // Each run opens with the check box clear, so only the second run, after its click on 10,
    // shows the tick. The frame's inside is white both times.
    const std::vector<std::pair<int, int>> expected{{0, 0}, {-1, 1}, {1, 1}, {-1, 1}};
    EXPECT_EQ(g_Seen.commands, expected);
}

TEST_F(DialogManager, DialogScriptReadsEveryActionOrNothing)
{
    std::string error;
    // The comment line queues nothing, so six lines give five actions.
    EXPECT_TRUE(HostLoadDialogScript("# name dialog\ntext 1003 あいう\nkey 0x0D\nclick 1000\nchoose data\\stg4\\a.stg4_000\ncancel\n", &error)) << error;
    EXPECT_EQ(HostPendingDialogActions(), 5u);
    HostClearDialogActions();
    EXPECT_FALSE(HostLoadDialogScript("click 1000\njump 3\n", &error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
    EXPECT_EQ(HostPendingDialogActions(), 0u);
}

TEST_F(DialogManager, WorkAreaAndMetricsDescribeTheProgramScreen)
{
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 640);
    EXPECT_EQ(work.bottom, 480);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    POINT p{};
    SetCursorPos(700, -5);
    GetCursorPos(&p);
    // The cursor is clamped into the 640 by 480 screen, so (700, -5) becomes (639, 0).
    EXPECT_EQ(p.x, 639);
    EXPECT_EQ(p.y, 0);
}

}  // namespace
