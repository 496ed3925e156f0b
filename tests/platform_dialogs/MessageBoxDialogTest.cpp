// The message box the SDL host draws in its window, run here on the headless host through the
// dialog manager: its keys and answers, its labels in both languages, its picture and its size,
// and the hand-over of a box asked for by another thread to the thread of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/DialogGraphics.h"
#include "platform/host/Host.h"
#include "platform/win/HostDialog.h"
#include "platform/win/HostInput.h"
#include "platform/win/WinDialog.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinKeyboard.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinMessageBox.h"
#include "platform/win/WinSystem.h"
#include "platform/win/WinThread.h"
#include "tests/CaseGuard.h"
#include "tests/shell_dialogs/DialogTestSupport.h"

namespace {

constexpr int kBoxResource = -2;

void NoHostEvents() {}

// The test's thread stands for the thread of the host window: it has the host's event pump.
class BoxInTheWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDialogHost();
        HostReleaseAllKeys();
        SetLayerLanguage(LayerLanguage::Japanese);
        KernelSetEventPump(NoHostEvents);
    }
    void TearDown() override
    {
        KernelSetEventPump(nullptr);
        SetLayerLanguage(LayerLanguage::Japanese);
        HostClearDialogActions();
    }
    static int Show(const std::string& text, UINT type, const std::vector<DIALOGACTION>& actions = {},
                    const std::string& caption = "Box")
    {
        for (const DIALOGACTION& a : actions) HostQueueDialogAction(a);
        int answer = 0;
        EXPECT_TRUE(HostShowMessageBoxInWindow(text.c_str(), caption.c_str(), type, &answer));
        return answer;
    }
    static DIALOGACTION Key(int vk) { return {DialogActionKind::Key, vk, {}}; }
    static RECORDEDDIALOG LastBox()
    {
        const std::vector<RECORDEDDIALOG> dialogs = HostRecordedDialogs();
        EXPECT_FALSE(dialogs.empty());
        return dialogs.empty() ? RECORDEDDIALOG{} : dialogs.back();
    }
    // The texts of the box's lines, in order.
    static std::vector<std::string> Lines(const RECORDEDDIALOG& box)
    {
        std::vector<std::string> lines;
        for (const auto& [id, text] : box.controls)
            if (id == 0) lines.push_back(text);
        return lines;
    }
};

TEST_F(BoxInTheWindow, KeysAndClicksAnswerAsTheButtonsDo)
{
    struct Case {
        const char* name;
        UINT type;
        std::vector<DIALOGACTION> actions;
        int answer;
    };
    const Case cases[] = {
        {"unattended: Enter on the default", MB_OK | MB_ICONERROR, {}, IDOK},
        {"Enter presses the first button", MB_YESNO, {Key(VK_RETURN)}, IDYES},
        {"Enter presses the named default", MB_YESNO | MB_DEFBUTTON2, {Key(VK_RETURN)}, IDNO},
        {"the third as default", MB_YESNOCANCEL | MB_DEFBUTTON3, {Key(VK_RETURN)}, IDCANCEL},
        {"a default beyond the buttons is the first", MB_YESNO | MB_DEFBUTTON3, {Key(VK_RETURN)}, IDYES},
        // Closed without a choice: never the agreeing button.
        {"Esc on OK", MB_OK, {Key(VK_ESCAPE)}, IDOK},
        {"Esc on OK and Cancel", MB_OKCANCEL, {Key(VK_ESCAPE)}, IDCANCEL},
        {"Esc on Yes and No", MB_YESNO, {Key(VK_ESCAPE)}, IDNO},
        {"Esc on Yes, No and Cancel", MB_YESNOCANCEL, {Key(VK_ESCAPE)}, IDCANCEL},
        {"Esc with No as default", MB_YESNO | MB_DEFBUTTON2, {Key(VK_ESCAPE)}, IDNO},
        {"the close box", MB_YESNO, {{DialogActionKind::Close, 0, {}}}, IDNO},
        // From button to button.
        {"Tab to the next", MB_YESNO, {Key(VK_TAB), Key(VK_RETURN)}, IDNO},
        {"Tab past the last comes round", MB_YESNOCANCEL, {Key(VK_TAB), Key(VK_TAB), Key(VK_TAB), Key(VK_RETURN)}, IDYES},
        {"right arrows", MB_YESNOCANCEL, {Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_RETURN)}, IDCANCEL},
        {"left arrow from the default", MB_YESNO | MB_DEFBUTTON2, {Key(VK_LEFT), Key(VK_RETURN)}, IDYES},
        {"up arrow before the first", MB_OKCANCEL, {Key(VK_UP), Key(VK_RETURN)}, IDCANCEL},
        {"Space presses the focused one", MB_YESNO, {Key(VK_DOWN), Key(VK_SPACE)}, IDNO},
        {"a click", MB_YESNOCANCEL, {{DialogActionKind::Click, IDNO, {}}}, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostClearRecordedDialogs();
        EXPECT_EQ(Show("Text", c.type, c.actions), c.answer);
        EXPECT_EQ(HostPendingDialogActions(), 0u);
        EXPECT_FALSE(DialogIsOpen());
        ASSERT_EQ(HostRecordedDialogs().size(), 1u);
        EXPECT_EQ(HostRecordedDialogs()[0].nResourceId, kBoxResource);
    }
    // The box in the window is not the headless host's recorded box.
    EXPECT_TRUE(HostRecordedMessageBoxes().empty());
}

TEST_F(BoxInTheWindow, ButtonLabelsFollowTheLayerLanguage)
{
    using Labels = std::vector<std::pair<int, std::string>>;
    struct Case {
        LayerLanguage language;
        UINT type;
        Labels labels;   // UTF-8, left to right
    };
    const Case cases[] = {
        {LayerLanguage::Japanese, MB_OK, {{IDOK, "OK"}}},
        {LayerLanguage::Japanese, MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}}},
        {LayerLanguage::Japanese, MB_YESNO, {{IDYES, "はい"}, {IDNO, "いいえ"}}},
        {LayerLanguage::Japanese, MB_YESNOCANCEL, {{IDYES, "はい"}, {IDNO, "いいえ"}, {IDCANCEL, "キャンセル"}}},
        {LayerLanguage::English, MB_OK, {{IDOK, "OK"}}},
        {LayerLanguage::English, MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}},
        {LayerLanguage::English, MB_YESNO, {{IDYES, "Yes"}, {IDNO, "No"}}},
        {LayerLanguage::English, MB_YESNOCANCEL, {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.language)) + " " + std::to_string(c.type));
        SetLayerLanguage(c.language);
        HostClearRecordedDialogs();
        Show("Text", c.type, {Key(VK_ESCAPE)});
        Labels shown;
        for (const auto& [id, text] : LastBox().controls)
            if (id != 0) shown.emplace_back(id, Cp932ToUtf8(text));
        EXPECT_EQ(shown, c.labels);
    }
}

// What a keyboard hook of the window's thread saw of the open box when F2 went down.
struct Seen {
    std::vector<std::vector<uint32_t>> screens;
    std::vector<std::vector<RECT>> buttons;   // screen rectangles of the buttons, left to right
    RECT box{};
    std::function<void()> onF2;
};
Seen g_Seen;
std::vector<int> g_ButtonIds;

LRESULT WatchBox(int code, WPARAM key, LPARAM lParam)
{
    if (key == VK_F2 && !(static_cast<uint32_t>(lParam) & 0x80000000u)) {
        HWND box = GetActiveWindow();
        GetWindowRect(box, &g_Seen.box);
        g_Seen.screens.push_back(RenderDialogScreen());
        std::vector<RECT> rects;
        for (int id : g_ButtonIds) {
            RECT rc{};
            GetWindowRect(GetDlgItem(box, id), &rc);
            rects.push_back(rc);
        }
        g_Seen.buttons.push_back(rects);
        if (g_Seen.onF2) g_Seen.onF2();
    }
    return CallNextHookEx(nullptr, code, key, lParam);
}

class WatchedBox : public BoxInTheWindow {
protected:
    void SetUp() override
    {
        BoxInTheWindow::SetUp();
        g_Seen = Seen{};
        m_hHook = SetWindowsHookExA(WH_KEYBOARD, WatchBox, nullptr, GetCurrentThreadId());
    }
    void TearDown() override
    {
        UnhookWindowsHookEx(m_hHook);
        g_Seen = Seen{};
        BoxInTheWindow::TearDown();
    }
    HHOOK m_hHook = nullptr;
};

uint32_t At(const std::vector<uint32_t>& screen, int x, int y)
{
    return screen[static_cast<size_t>(y) * kDialogScreenWidth + static_cast<size_t>(x)];
}

// Rows from top to bottom (exclusive) with ink of the colour between left and right, as bands
// of consecutive rows: {first row, last row + 1}.
std::vector<std::pair<int, int>> InkBands(const std::vector<uint32_t>& screen, int left, int top, int right, int bottom,
                                          uint32_t ink)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = top; y < bottom; ++y) {
        bool any = false;
        for (int x = left; x < right && !any; ++x) any = At(screen, x, y) == ink;
        if (!any) continue;
        if (!bands.empty() && bands.back().second == y) bands.back().second = y + 1;
        else bands.emplace_back(y, y + 1);
    }
    return bands;
}

int LeftmostInk(const std::vector<uint32_t>& screen, int left, int top, int right, int bottom, uint32_t ink)
{
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
            if (At(screen, x, y) == ink) return x;
    return -1;
}

constexpr uint32_t kInk = 0xFF000000;
constexpr uint32_t kAccent = 0xFF0078D7;
constexpr uint32_t kButtonEdge = 0xFFADADAD;

TEST_F(WatchedBox, TheBoxShowsItsLinesOverTheScreenAndMarksTheFocusedButton)
{
    const std::vector<uint32_t> before = RenderDialogScreen();
    g_ButtonIds = {IDYES, IDNO, IDCANCEL};
    // Two pictures: as it opens, then after Tab.
    const int answer = Show("Line 1\nLine 2\n\nLine 4", MB_YESNOCANCEL | MB_ICONQUESTION,
                            {Key(VK_F2), Key(VK_TAB), Key(VK_F2), Key(VK_ESCAPE)}, "Caption");
    EXPECT_EQ(answer, IDCANCEL);
    ASSERT_EQ(g_Seen.screens.size(), 2u);
    WriteDialogScreenPng(g_Seen.screens[0], ScreenshotPath("message_box_dialog.png"));
    const std::vector<uint32_t>& screen = g_Seen.screens[0];
    const RECT box = g_Seen.box;
    ASSERT_EQ(LastBox().rc.left, box.left);

    // In the middle of the screen, and nothing outside it changed.
    EXPECT_LE(std::abs((box.left + box.right) - kDialogScreenWidth), 1);
    EXPECT_LE(std::abs((box.top + box.bottom) - kDialogScreenHeight), 1);
    size_t changedOutside = 0;
    for (int y = 0; y < kDialogScreenHeight; ++y)
        for (int x = 0; x < kDialogScreenWidth; ++x)
            if ((x < box.left || x >= box.right || y < box.top || y >= box.bottom) && At(screen, x, y) != At(before, x, y))
                ++changedOutside;
    EXPECT_EQ(changedOutside, 0u);

    // The caption in white on its bar.
    const std::vector<std::pair<int, int>> caption =
        InkBands(screen, box.left + 4, box.top + 3, box.right - 24, box.top + 22, 0xFFFFFFFF);
    EXPECT_EQ(caption.size(), 1u);

    // The text: one band of ink per line that has text, the empty third line kept as a gap of
    // its own, every line starting at the same left edge.
    const std::vector<RECT>& buttons = g_Seen.buttons[0];
    ASSERT_EQ(buttons.size(), 3u);
    const std::vector<std::pair<int, int>> bands =
        InkBands(screen, box.left + 3, box.top + 22, box.right - 3, buttons[0].top, kInk);
    ASSERT_EQ(bands.size(), 3u);
    const int step = bands[1].first - bands[0].first;
    EXPECT_GE(step, 12);
    EXPECT_EQ(bands[2].first - bands[1].first, 2 * step);
    for (const auto& [first, last] : bands) EXPECT_LE(last - first, 12);
    const int left = LeftmostInk(screen, box.left, bands[0].first, box.right, bands[0].second, kInk);
    for (const auto& [first, last] : bands) EXPECT_EQ(LeftmostInk(screen, box.left, first, box.right, last, kInk), left);
    EXPECT_GT(left, box.left + 3);

    // The buttons in one row below the text, centred in the box, each labelled; the default
    // (focused) one framed in the accent colour, the others plain.
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        const RECT& b = buttons[i];
        EXPECT_EQ(b.top, buttons[0].top);
        EXPECT_GT(b.top, bands.back().second);
        EXPECT_LT(b.bottom, box.bottom);
        EXPECT_FALSE(InkBands(screen, b.left + 2, b.top + 2, b.right - 2, b.bottom - 2, kInk).empty()) << "a label";
        EXPECT_EQ(At(screen, (b.left + b.right) / 2, b.top), i == 0 ? kAccent : kButtonEdge);
    }
    EXPECT_LE(std::abs((buttons[0].left - box.left) - (box.right - buttons[2].right)), 3);
    // After Tab the second button has the focus and the accent; the default gives its up.
    const std::vector<uint32_t>& tabbed = g_Seen.screens[1];
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(At(tabbed, (buttons[i].left + buttons[i].right) / 2, buttons[i].top), i == 1 ? kAccent : kButtonEdge) << i;
}

TEST_F(WatchedBox, ALongTextIsWrappedAndCutToStayOnTheScreen)
{
    g_ButtonIds = {IDOK};
    std::string paragraph;
    for (int i = 0; i < 40; ++i) paragraph += "word" + std::to_string(i) + " ";
    paragraph.pop_back();
    std::string japanese;
    for (int i = 0; i < 40; ++i) japanese += Utf8ToCp932("セーブ");
    std::string many;
    for (int i = 0; i < 60; ++i) many += "\nline " + std::to_string(i);
    struct Case {
        const char* name;
        std::string text;
        bool cut;
    };
    const Case cases[] = {
        {"one long line", paragraph, false},
        {"a long Japanese line without blanks", japanese, false},
        {"more lines than fit", paragraph + many, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Seen = Seen{};
        HostClearRecordedDialogs();
        EXPECT_EQ(Show(c.text, MB_OK, {Key(VK_F2)}), IDOK);
        const RECORDEDDIALOG record = LastBox();
        const RECT box = record.rc;
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right, kDialogScreenWidth);
        EXPECT_LE(box.bottom, kDialogScreenHeight);
        const std::vector<std::string> lines = Lines(record);
        EXPECT_GT(lines.size(), 2u);
        // The first paragraph's words, in order, across its lines.
        if (c.text == paragraph || c.cut) {
            std::string joined;
            for (size_t i = 0; i < 3; ++i) joined += (i ? " " : "") + lines[i];
            EXPECT_EQ(joined.substr(0, 30), paragraph.substr(0, 30));
        }
        EXPECT_EQ(lines.back().size() >= 2 && lines.back().compare(lines.back().size() - 2, 2, Utf8ToCp932("…")) == 0,
                  c.cut)
            << lines.back();
        // No ink in the right margin, and the button below the last line, inside the box.
        ASSERT_EQ(g_Seen.screens.size(), 1u);
        const std::vector<uint32_t>& screen = g_Seen.screens[0];
        if (c.cut) WriteDialogScreenPng(screen, ScreenshotPath("message_box_long_text.png"));
        const RECT ok = g_Seen.buttons[0][0];
        EXPECT_TRUE(InkBands(screen, box.right - 10, box.top + 22, box.right, box.bottom, kInk).empty());
        const auto bands = InkBands(screen, box.left + 3, box.top + 22, box.right - 3, ok.top, kInk);
        ASSERT_FALSE(bands.empty());
        EXPECT_LT(bands.back().second, ok.top);
        EXPECT_LT(ok.bottom, box.bottom);
    }
}

// The ink of a box's text, between its frame and its button, as each row's inked x positions
// (relative to the box's left edge), without the empty rows above and below.
std::vector<std::vector<int>> TextInk(const std::vector<uint32_t>& screen, const RECT& box, const RECT& button)
{
    std::vector<std::vector<int>> rows;
    for (int y = box.top + 22; y < button.top; ++y) {
        std::vector<int> row;
        for (int x = box.left + 3; x < box.right - 3; ++x)
            if (At(screen, x, y) == kInk) row.push_back(x - box.left);
        if (!row.empty() || !rows.empty()) rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

int InkWidth(const std::vector<std::vector<int>>& rows)
{
    int left = 1 << 20, right = -1;
    for (const auto& row : rows)
        for (int x : row) left = std::min(left, x), right = std::max(right, x);
    return right < 0 ? 0 : right - left + 1;
}

TEST_F(WatchedBox, APathShowsTheHostsCharactersAndUnderEnglishItsBackslash)
{
    // Code page 932's 0x5C is the yen sign of the Japanese font, with its crossbars; an English
    // system shows its paths with the backslash: a stroke that goes down from left to right, a
    // dot or two a row. A host character kept in byte marks shows as one character, narrower
    // than two, in a box that names a file; any other box shows the marks as written.
    g_ButtonIds = {IDOK};
    auto ink = [](const std::string& text, LayerLanguage language, UINT form = 0) {
        SetLayerLanguage(language);
        g_Seen = Seen{};
        EXPECT_EQ(Show(text, MB_OK | form, {Key(VK_F2)}), IDOK);
        EXPECT_EQ(g_Seen.screens.size(), 1u);
        return g_Seen.screens.empty() ? std::vector<std::vector<int>>{}
                                      : TextInk(g_Seen.screens[0], g_Seen.box, g_Seen.buttons[0][0]);
    };
    const auto japanese = ink("\\", LayerLanguage::Japanese);
    EXPECT_TRUE(std::any_of(japanese.begin(), japanese.end(), [](const std::vector<int>& row) {
        return row.size() >= 5 && row.back() - row.front() + 1 == static_cast<int>(row.size());
    }));
    const auto english = ink("\\", LayerLanguage::English);
    ASSERT_GE(english.size(), 6u);
    for (size_t y = 0; y < english.size(); ++y) {
        SCOPED_TRACE(y);
        ASSERT_FALSE(english[y].empty());
        EXPECT_LE(english[y].back() - english[y].front(), 1);
        if (y > 0) {
            EXPECT_GE(english[y].front(), english[y - 1].front());
        }
    }
    EXPECT_GE(english.back().front() - english.front().front(), 3);
    const int umlaut = InkWidth(ink("?C3?BC", LayerLanguage::English, MB_PROJECTFORMTEXT));
    EXPECT_GT(umlaut, 0);
    EXPECT_LT(umlaut, InkWidth(ink("?C", LayerLanguage::English)));
    const auto written = ink("?C3?BC", LayerLanguage::English);
    EXPECT_EQ(written, ink(ProjectFormOfText("?C3?BC"), LayerLanguage::English, MB_PROJECTFORMTEXT));
    EXPECT_GT(InkWidth(written), InkWidth(ink("?C", LayerLanguage::English)));
}

TEST_F(WatchedBox, OnlyABoxThatNamesAFileTurnsMarksBackAndItBreaksNoNamesCharacter)
{
    // The lines as the box shows them. A project's text keeps what reads like marks, however it
    // is wrapped; a name among words in the project form shows the host's characters, and a
    // line break never falls inside one of them.
    std::string longName;
    for (int i = 0; i < 120; ++i) longName += "?C3?BC";   // a hundred and twenty "ü"
    std::string longUmlauts;
    for (int i = 0; i < 120; ++i) longUmlauts += "ü";
    struct Case {
        const char* name;
        std::string text;
        UINT form;
        std::string shown;   // the lines joined
    };
    const Case cases[] = {
        {"a project's text", "?3A ?C3x ?41 Zo?C3?AB", 0, "?3A ?C3x ?41 Zo?C3?AB"},
        {"a name among words", ProjectFormOfText(Utf8ToCp932("?3A 「")) + "Zo?C3?AB" + ProjectFormOfText(Utf8ToCp932("」?C3x")),
         MB_PROJECTFORMTEXT,
         "?3A 「Zoë」?C3x"},
        {"a long name wrapped", longName, MB_PROJECTFORMTEXT, longUmlauts},
        {"a long text of marks wrapped", longName, 0, longName},
    };
    g_ButtonIds = {IDOK};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostClearRecordedDialogs();
        g_Seen = Seen{};
        Show(c.text, MB_OK | c.form, {Key(VK_F2)});
        ASSERT_EQ(g_Seen.screens.size(), 1u);
        if (c.form != 0 && c.text != longName)
            WriteDialogScreenPng(g_Seen.screens[0], ScreenshotPath("message_box_name_among_words.png"));
        const RECORDEDDIALOG box = LastBox();
        std::string joined;
        size_t lines = 0;
        for (size_t i = 0; i < box.controls.size() && i < box.shownTexts.size(); ++i)
            if (box.controls[i].first == 0) joined += box.shownTexts[i], ++lines;
        EXPECT_EQ(joined, c.shown);
        if (c.text == longName) {
            EXPECT_GT(lines, 1u);
        }
    }
}

TEST_F(WatchedBox, ABoxOpensOverAnotherDialogAndGivesItBackItsKeys)
{
    static int boxAnswer = 0;
    boxAnswer = 0;
    DIALOGTEMPLATE t;
    t.style = WS_VISIBLE | WS_CAPTION | DS_MODALFRAME;
    t.caption = "Outer";
    t.pointSize = 9;
    t.cx = 200;
    t.cy = 120;
    t.items = {{1, DialogItemKind::DefPushButton, "Ask", 10, 90, 50, 14, WS_TABSTOP},
               {2, DialogItemKind::PushButton, "Close", 70, 90, 50, 14, WS_TABSTOP}};
    RegisterDialogTemplate(701, t);
    auto proc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == 1)
            HostShowMessageBoxInWindow("Sure?", "Box", MB_YESNO, &boxAnswer);
        if (message == WM_COMMAND && LOWORD(wParam) == 2) EndDialog(hwnd, 42);
        return message == WM_INITDIALOG;
    };
    g_ButtonIds = {IDYES, IDNO};
    for (const DIALOGACTION& a : std::vector<DIALOGACTION>{{DialogActionKind::Click, 1, {}}, Key(VK_F2), Key(VK_TAB),
                                                           Key(VK_RETURN), Key(VK_TAB), Key(VK_RETURN)})
        HostQueueDialogAction(a);
    EXPECT_EQ(DialogBoxParamA(nullptr, 701, nullptr, proc, 0), 42);
    EXPECT_EQ(boxAnswer, IDNO);
    const std::vector<RECORDEDDIALOG> dialogs = HostRecordedDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].nResourceId, 701);
    EXPECT_EQ(dialogs[1].nResourceId, kBoxResource);
    // Both drawn, the box over the dialog.
    ASSERT_EQ(g_Seen.screens.size(), 1u);
    const RECT outer = dialogs[0].rc, inner = g_Seen.box;
    EXPECT_EQ(At(g_Seen.screens[0], outer.left, outer.top), 0xFF646464u);
    EXPECT_EQ(At(g_Seen.screens[0], inner.left, inner.top), 0xFF646464u);
    EXPECT_EQ(At(g_Seen.screens[0], inner.left + 1, inner.top + 1), 0xFFFFFFFFu);
}

// A thread of the layer that asks for a box, as the game thread does.
struct Asker {
    std::string text;
    UINT type;
    bool quitFirst;   // the program's close reached the thread before it asked
    std::atomic<int> answer{0};
    std::atomic<bool> shown{false};
    std::atomic<bool> quitKept{false};
    HANDLE handle = nullptr;
    DWORD id = 0;
    static unsigned Run(void* p)
    {
        auto* a = static_cast<Asker*>(p);
        if (a->quitFirst) PostQuitMessage(0);
        int answer = 0;
        a->shown = HostShowMessageBoxInWindow(a->text.c_str(), "Box", a->type, &answer);
        a->answer = answer;
        MSG msg;
        a->quitKept = PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT;
        return 0;
    }
    Asker(const char* lpText, UINT nType, bool bQuitFirst) : text(lpText), type(nType), quitFirst(bQuitFirst)
    {
        handle = BeginThread(Run, this, &id);
    }
    ~Asker() { CloseHandle(handle); }
};

TEST_F(WatchedBox, ABoxFromAnotherThreadIsShownOnTheWindowsThread)
{
    g_ButtonIds = {IDYES, IDNO};
    HostQueueDialogAction(Key(VK_F2));   // seen by this thread's hook: the box runs here
    HostQueueDialogAction(Key(VK_TAB));
    HostQueueDialogAction(Key(VK_RETURN));
    Asker asker("Sure?", MB_YESNO, false);
    ASSERT_NE(asker.handle, nullptr);
    // Waiting here serves the asking thread's box.
    ASSERT_EQ(WaitForSingleObject(asker.handle, CaseGuardMilliseconds()), WAIT_OBJECT_0);
    EXPECT_TRUE(asker.shown);
    EXPECT_EQ(asker.answer, IDNO);
    EXPECT_EQ(g_Seen.screens.size(), 1u);
    EXPECT_EQ(HostPendingDialogActions(), 0u);
    EXPECT_FALSE(asker.quitKept);
}

TEST_F(WatchedBox, AQuitForTheAskingThreadClosesItsBoxAsClosedWithoutAChoice)
{
    g_ButtonIds = {IDYES, IDNO};
    // Open: the program's close posts the quit to the asking thread, which closes the box and
    // ends; Enter (Yes) never reaches the box.
    static HANDLE asking = nullptr;
    static DWORD askingId = 0;
    g_Seen.onF2 = [] {
        PostThreadMessage(askingId, WM_QUIT, 0, 0);
        WaitForSingleObject(asking, CaseGuardMilliseconds());
    };
    HostQueueDialogAction(Key(VK_F2));
    HostQueueDialogAction(Key(VK_RETURN));
    {
        Asker asker("Sure?", MB_YESNO, false);
        asking = asker.handle;
        askingId = asker.id;
        // The box is served in this wait; the asking thread ends inside it, so the wait ends after.
        ASSERT_EQ(WaitForSingleObject(asker.handle, CaseGuardMilliseconds()), WAIT_OBJECT_0);
        EXPECT_TRUE(asker.shown);
        EXPECT_EQ(asker.answer, IDNO);
        EXPECT_TRUE(asker.quitKept) << "the quit stays for the thread's own loop";
    }
    // The box is gone without taking Enter.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_FALSE(DialogIsOpen());
    EXPECT_EQ(g_Seen.screens.size(), 1u);
    EXPECT_EQ(HostPendingDialogActions(), 1u);

    // A thread told to quit before it asks gets the same answer, and nothing is shown.
    HostClearDialogActions();
    HostClearRecordedDialogs();
    Asker late("Sure?", MB_YESNOCANCEL, true);
    ASSERT_EQ(WaitForSingleObject(late.handle, CaseGuardMilliseconds()), WAIT_OBJECT_0);
    EXPECT_EQ(late.answer, IDCANCEL);
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_TRUE(HostRecordedDialogs().empty());
}

// The host's event pump of the window's thread, where the host's keys reach the dialogs: its first
// run opens a box, as Enter in a file chooser opens its refusal; run again from inside the box, it
// gives the box the player's keys.
int g_nPumpStage = 0;
int g_nPumpAnswer = 0;
void PumpThatOpensABox()
{
    if (g_nPumpStage == 0) {
        g_nPumpStage = 1;
        HostShowMessageBoxInWindow("Sure?", "Box", MB_YESNO, &g_nPumpAnswer);
        return;
    }
    if (g_nPumpStage == 1 && DialogIsOpen()) {
        g_nPumpStage = 2;
        for (int key : {VK_TAB, VK_RETURN}) {
            DialogHostKey(key, true);
            DialogHostKey(key, false);
        }
    }
}

TEST_F(BoxInTheWindow, ABoxOpenedFromInsideTheHostsEventPumpStillGetsTheHostsKeys)
{
    g_nPumpStage = 0;
    g_nPumpAnswer = 0;
    KernelSetEventPump(PumpThatOpensABox);
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(g_nPumpStage, 2);
    EXPECT_EQ(g_nPumpAnswer, IDNO) << "answered by the host's keys, not left to the script's default";
    EXPECT_FALSE(DialogIsOpen());
}

TEST_F(BoxInTheWindow, WithoutTheWindowsThreadNothingIsShownHere)
{
    KernelSetEventPump(nullptr);
    int answer = 0;
    EXPECT_FALSE(HostShowMessageBoxInWindow("Text", "Box", MB_OK, &answer));
    EXPECT_TRUE(HostRecordedDialogs().empty());
}

}  // namespace
