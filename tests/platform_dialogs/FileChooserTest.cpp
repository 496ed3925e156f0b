// The layer's open and save choosers driven as a player drives them: by keyboard (they open with
// the name box focused and nothing selected, Enter in the list opens its selected entry, Enter
// with no name never goes up a folder) and by typed names, which must be of the kind the filter
// asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/DialogGraphics.h"
#include "platform/host/Host.h"
#include "platform/win/WinDialog.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinFileDialog.h"
#include "platform/win/WinKeyboard.h"
#include "platform/win/WinMessage.h"
#include "platform/win/WinMessageBox.h"
#include "platform/win/WinSystem.h"
#include "platform/win/WinThread.h"
#include "platform/win/WinWindowState.h"
#include "tests/shell_dialogs/DialogTestSupport.h"

namespace {

const char kStageFilter[] = "StageFile ( *.stg4_*;*.rpl4_* )\0*.stg4_*;*.rpl4_*\0";
const char kReplayOpenFilter[] = "ReplayFile ( *.rpl4_* )\0*.rpl4_*\0";
const char kReplaySaveFilter[] = "ReplayFile ( *.rpl4_751 )\0*.rpl4_751\0";

struct ChooserRun {
    bool chosen = false;
    std::string path;
    std::string folder;   // the folder the chooser showed last
};

class FileChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDialogHost();
        m_Folder.MakeFolder("data/stg4/old_ver");
        m_Folder.MakeFolder("user_data/rpl4");
        m_Folder.WriteFile("data/stg4/A.STG4_000", "stage a");
        m_Folder.WriteFile("data/stg4/b.stg4_001", "stage b");
        m_Folder.WriteFile("user_data/rpl4/Forest_00.rpl4_751", "replay");
    }
    // Runs a chooser over the folder with the scripted actions; a chooser the actions leave open
    // is cancelled.
    static ChooserRun Run(bool bSave, const char* lpFolder, const char* lpFilter, const char* lpDefExt,
                          const char* lpOffered, const std::vector<DIALOGACTION>& actions)
    {
        for (const DIALOGACTION& a : actions) HostQueueDialogAction(a);
        // The room the program gives its choosers.
        std::vector<char> file(kMaxProjectPath);
        std::snprintf(file.data(), file.size(), "%s", lpOffered);
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = lpFilter;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = static_cast<DWORD>(file.size());
        ofn.lpstrInitialDir = lpFolder;
        ofn.lpstrDefExt = lpDefExt;
        ofn.Flags = bSave ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
        ChooserRun run;
        run.chosen = (bSave ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn)) != 0;
        run.path = run.chosen ? file.data() : "";
        run.folder = HostLastFileChooserListing().folder;
        HostClearDialogActions();
        return run;
    }
    // Run, and the chooser seen when the actions press F2.
    static ChooserRun RunSeen(bool bSave, const char* lpFolder, const char* lpFilter, const char* lpDefExt,
                              const char* lpOffered, const std::vector<DIALOGACTION>& actions);
    // What the file at a chosen project path holds, read through the file layer; "(not opened)"
    // when it cannot be opened.
    static std::string ContentsAt(const std::string& path)
    {
        FILE* f = PlatformFopen(path.c_str(), "rb");
        if (f == nullptr) return "(not opened)";
        char bytes[64] = {};
        const size_t n = std::fread(bytes, 1, sizeof bytes, f);
        std::fclose(f);
        return std::string(bytes, n);
    }
    static DIALOGACTION Key(int vk) { return {DialogActionKind::Key, vk, {}}; }
    // Shift+Tab: from the name box to the list.
    static std::vector<DIALOGACTION> ToList()
    {
        return {{DialogActionKind::KeyDown, VK_SHIFT, {}}, Key(VK_TAB), {DialogActionKind::KeyUp, VK_SHIFT, {}}};
    }
    static std::vector<DIALOGACTION> Then(std::vector<DIALOGACTION> first, const std::vector<DIALOGACTION>& more)
    {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    }
    static DIALOGACTION Type(const char* lpText) { return {DialogActionKind::Type, 0, lpText}; }
    static DIALOGACTION Choose(const char* lpName) { return {DialogActionKind::ChooseFile, 0, lpName}; }

    cScratchFolder m_Folder;
};

TEST_F(FileChooser, KeyboardOpensTheListsEntriesAndEnterWithoutANameNeverGoesUp)
{
    // The stage folder lists [..], [old_ver], A.STG4_000, b.stg4_001, none selected; the name box
    // has the focus.
    struct Case {
        const char* lpName;
        std::vector<DIALOGACTION> keys;
        bool bChosen;
        const char* lpResult;   // the chosen path, or the folder shown when nothing was chosen
    };
    const DIALOGACTION enter = Key(VK_RETURN), down = Key(VK_DOWN), tab = Key(VK_TAB);
    const Case cases[] = {
        {"Enter at once opens nothing", {enter}, false, "data\\stg4"},
        {"nor does Enter in the list before an entry is selected", Then(ToList(), {enter}), false, "data\\stg4"},
        {"the first Down selects the first entry", Then(ToList(), {down, enter}), false, "data"},
        {"a folder of the list", Then(ToList(), {down, down, enter}), false, "data\\stg4\\old_ver"},
        {"a folder entered has nothing selected", Then(ToList(), {down, down, enter, enter}), false, "data\\stg4\\old_ver"},
        {"its first Down selects the folder above", Then(ToList(), {down, down, enter, down, enter}), false, "data\\stg4"},
        {"the empty name's OK opens a folder selected", Then(ToList(), {down, down, tab, enter}), false, "data\\stg4\\old_ver"},
        {"but not the folder above", Then(ToList(), {down, tab, enter}), false, "data\\stg4"},
        {"a file of the list", Then(ToList(), {Key(VK_END), enter}), true, "data\\stg4\\b.stg4_001"},
        {"a file of the list by OK", Then(ToList(), {down, down, down, tab, enter}), true, "data\\stg4\\A.STG4_000"},
        {"a name typed at once", {Type("b.stg4_001"), enter}, true, "data\\stg4\\b.stg4_001"},
        {"a folder typed keeps the name box's focus", {Type("old_ver"), enter, Type("data\\stg4\\b.stg4_001"), enter}, true,
         "data\\stg4\\b.stg4_001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        const ChooserRun run = Run(false, "data\\stg4\\", kStageFilter, "stg4_*;rpl4_*", "", c.keys);
        EXPECT_EQ(run.chosen, c.bChosen);
        EXPECT_EQ(c.bChosen ? run.path : run.folder, c.lpResult);
        EXPECT_TRUE(HostRecordedMessageBoxes().empty());
        ResetDialogHost();
    }
}

TEST_F(FileChooser, TheListOpensWithTheCurrentFileSelected)
{
    // The offered name's box has the focus; given to the list, Down goes on from the current file
    // to the entry after it.
    const ChooserRun run = Run(false, "data\\stg4", kStageFilter, "stg4_*;rpl4_*", "data\\stg4\\A.STG4_000",
                               {{DialogActionKind::Focus, kFileChooserList, {}}, Key(VK_DOWN), Key(VK_RETURN)});
    EXPECT_TRUE(run.chosen);
    EXPECT_EQ(run.path, "data\\stg4\\b.stg4_001");
}

TEST_F(FileChooser, TheNameBoxEditsAsAnyTextField)
{
    // The save chooser offers "Forest_01.rpl4_751" in its name box, which has the focus.
    const DIALOGACTION shiftDown{DialogActionKind::KeyDown, VK_SHIFT, {}}, shiftUp{DialogActionKind::KeyUp, VK_SHIFT, {}};
    const DIALOGACTION ctrlDown{DialogActionKind::KeyDown, VK_CONTROL, {}}, ctrlUp{DialogActionKind::KeyUp, VK_CONTROL, {}};
    struct Case {
        const char* lpName;
        std::vector<DIALOGACTION> keys;
        const char* lpResult;
    };
    const Case cases[] = {
        {"typing replaces the offered name", {Type("Run")}, "Run.rpl4_751"},
        {"Home, then typing goes in front", {Key(VK_HOME), Type("x")}, "xForest_01.rpl4_751"},
        {"Ctrl+A selects it all again", {Key(VK_HOME), ctrlDown, Key('A'), ctrlUp, Type("Run")}, "Run.rpl4_751"},
        {"Shift with the arrows selects, typing replaces the selection",
         {Key(VK_HOME), shiftDown, Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_RIGHT),
          shiftUp, Type("Lake")},
         "Lake_01.rpl4_751"},
        {"Shift+Home from the end, then Backspace deletes the selection", {Key(VK_END), shiftDown, Key(VK_HOME), shiftUp,
                                                                          Key(VK_BACK), Type("Sea")},
         "Sea.rpl4_751"},
        {"End, Shift+Left and Delete", {Key(VK_END), shiftDown, Key(VK_LEFT), Key(VK_LEFT), Key(VK_LEFT), Key(VK_LEFT),
                                        shiftUp, Key(VK_DELETE), Type("_800")},
         "Forest_01.rpl4_800.rpl4_751"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        std::vector<DIALOGACTION> keys = c.keys;
        keys.push_back(Key(VK_RETURN));
        const ChooserRun run = Run(true, "user_data\\rpl4", kReplaySaveFilter, "rpl4_751", "Forest_01.rpl4_751", keys);
        EXPECT_TRUE(run.chosen);
        EXPECT_EQ(run.path, std::string("user_data\\rpl4\\") + c.lpResult);
        ResetDialogHost();
    }
}

TEST_F(FileChooser, AnOfferedNameHasTheFocusAndEnterTakesIt)
{
    // Offered as the game makes it, a name code page 932 cannot hold among them (a stage file
    // under a host name).
    for (const char* lpOffered : {"Forest_01.rpl4_751", "Odd ?C3?BC_00.rpl4_751"}) {
        SCOPED_TRACE(lpOffered);
        ResetDialogHost();
        const ChooserRun run = Run(true, "user_data\\rpl4", kReplaySaveFilter, "rpl4_751", lpOffered, {Key(VK_RETURN)});
        EXPECT_TRUE(run.chosen);
        EXPECT_EQ(run.path, std::string("user_data\\rpl4\\") + lpOffered);
        EXPECT_TRUE(HostRecordedMessageBoxes().empty());
    }
}

TEST_F(FileChooser, TypedNamesAreOfTheFiltersKind)
{
    struct Case {
        const char* lpName;
        bool bSave;
        const char* lpFilter;
        const char* lpDefExt;
        const char* lpTyped;
        const char* lpResult;   // null: refused with a box
    };
    const Case cases[] = {
        // The save chooser gives every name the filter does not take the replay extension, so a
        // stage file is never offered for overwriting (an overwrite question would be answered
        // yes, its first button).
        {"no extension", true, kReplaySaveFilter, "rpl4_751", "Run", "user_data\\rpl4\\Run.rpl4_751"},
        {"of the kind", true, kReplaySaveFilter, "rpl4_751", "Run.RPL4_751", "user_data\\rpl4\\Run.RPL4_751"},
        {"a stage file", true, kReplaySaveFilter, "rpl4_751", "data\\stg4\\A.STG4_000",
         "data\\stg4\\A.STG4_000.rpl4_751"},
        {"another extension", true, kReplaySaveFilter, "rpl4_751", "Run.txt", "user_data\\rpl4\\Run.txt.rpl4_751"},
        // Open choosers have no fixed extension to give: a file of another kind is refused.
        {"open: a stage file for a replay", false, kReplayOpenFilter, "rpl4_*", "data\\stg4\\A.STG4_000", nullptr},
        {"open: a replay", false, kReplayOpenFilter, "rpl4_*", "Forest_00.rpl4_751",
         "user_data\\rpl4\\Forest_00.rpl4_751"},
        {"open: a stage", false, kStageFilter, "stg4_*;rpl4_*", "data\\stg4\\b.stg4_001", "data\\stg4\\b.stg4_001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        const ChooserRun run = Run(c.bSave, "user_data\\rpl4", c.lpFilter, c.lpDefExt, "", {Choose(c.lpTyped)});
        EXPECT_EQ(run.chosen, c.lpResult != nullptr);
        if (c.lpResult != nullptr) {
            EXPECT_EQ(run.path, c.lpResult);
            EXPECT_TRUE(HostRecordedMessageBoxes().empty());
        } else {
            ASSERT_EQ(HostRecordedMessageBoxes().size(), 1u);
            EXPECT_NE(HostRecordedMessageBoxes()[0].text.find(c.lpTyped), std::string::npos);
        }
        ResetDialogHost();
    }
    EXPECT_EQ(m_Folder.ReadFile("data/stg4/A.STG4_000"), "stage a");
}

TEST_F(FileChooser, EveryNameTheHostCanStoreIsTakenAsTypedAndQuotedAsTyped)
{
    // Typed on the host into the save chooser's name box, which has the focus at first: a
    // character code page 932 cannot hold, "?" and ":" are a name's own like any other, edited
    // as one character each, and the chosen path reaches the file of that very name. A box that
    // quotes such a name shows the characters typed.
    struct Case {
        const char* lpName;
        std::vector<DIALOGACTION> actions;
        const char* lpHostFile;   // below the folder; null: refused with lpBox
        const char* lpBox;        // UTF-8
    };
    auto typed = [](const char* lpUtf8) { return DIALOGACTION{DialogActionKind::HostText, 0, lpUtf8}; };
    const Case cases[] = {
        {"a character code page 932 cannot hold", {typed("Odd ü")}, "Odd ü.rpl4_751", nullptr},
        {"one whose code-page-932 form reads back as another", {typed("波〜")}, "波〜.rpl4_751", nullptr},
        {"a question mark and a colon", {typed("What? a:b")}, "What? a:b.rpl4_751", nullptr},
        {"Backspace takes the whole character", {typed("Odd üü"), Key(VK_BACK), typed("e")}, "Odd üe.rpl4_751", nullptr},
        {"Left steps over it", {typed("Zoë"), Key(VK_LEFT), Key(VK_LEFT), typed("x")}, "Zxoë.rpl4_751", nullptr},
        {"a folder that is not there", {typed("Müller\\a")}, nullptr, "\"Müller\"\nThe folder was not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        ResetDialogHost();
        SetLayerLanguage(LayerLanguage::English);
        std::vector<DIALOGACTION> actions = c.actions;
        actions.push_back(Key(VK_RETURN));
        const ChooserRun run = Run(true, "user_data\\rpl4", kReplaySaveFilter, "rpl4_751", "", actions);
        const std::vector<RecordedMessageBox> boxes = HostRecordedMessageBoxes();
        if (c.lpHostFile == nullptr) {
            EXPECT_FALSE(run.chosen);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].textUtf8, c.lpBox);
            continue;
        }
        ASSERT_TRUE(run.chosen);
        EXPECT_TRUE(boxes.empty());
        FILE* f = PlatformFopen(run.path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << run.path;
        std::fclose(f);
        EXPECT_TRUE(m_Folder.Exists(std::string("user_data/rpl4/") + c.lpHostFile)) << run.path;
    }
    ResetDialogHost();
}

TEST_F(FileChooser, AListedNameCodePage932CannotHoldIsChosenAndOpens)
{
    m_Folder.WriteFile("user_data/rpl4/Zoë_00.rpl4_751", "kept");
    const ChooserRun run =
        Run(false, "user_data\\rpl4", kReplayOpenFilter, "rpl4_*", "", Then(ToList(), {Key(VK_END), Key(VK_RETURN)}));
    ASSERT_TRUE(run.chosen);
    EXPECT_EQ(run.path, "user_data\\rpl4\\Zo?C3?AB_00.rpl4_751");
    EXPECT_TRUE(HostRecordedMessageBoxes().empty());
    EXPECT_EQ(ContentsAt(run.path), "kept");
}

TEST_F(FileChooser, ANameWhosePathTakesManyBytesIsChosenFromTheListOrTyped)
{
    // 120 "ü" take 240 bytes on disk and 720 in the program's path, so the path of a file so named
    // in a folder so named is longer than 1,400 bytes: listed and opened from the list, or typed
    // whole, it is the file chosen.
    std::string host, kept;
    for (int i = 0; i < 120; ++i) {
        host += "ü";
        kept += "?C3?BC";
    }
    m_Folder.MakeFolder("user_data/rpl4/" + host);
    m_Folder.WriteFile("user_data/rpl4/" + host + "/" + host + ".rpl4_751", "far");
    const std::string typed = "user_data\\rpl4\\" + host + "\\" + host + ".rpl4_751";
    struct Case {
        const char* name;
        std::vector<DIALOGACTION> actions;
    };
    const Case cases[] = {
        // The list: [..], the folder, Forest_00; inside the folder: [..], the file.
        {"from the list", Then(ToList(), {Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN), Key(VK_END), Key(VK_RETURN)})},
        {"typed", {{DialogActionKind::HostText, 0, typed}, Key(VK_RETURN)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDialogHost();
        const ChooserRun run = Run(false, "user_data\\rpl4", kReplayOpenFilter, "rpl4_*", "", c.actions);
        ASSERT_TRUE(run.chosen);
        EXPECT_EQ(run.path, "user_data\\rpl4\\" + kept + "\\" + kept + ".rpl4_751");
        EXPECT_TRUE(HostRecordedMessageBoxes().empty());
        EXPECT_EQ(ContentsAt(run.path), "far");
    }
    ResetDialogHost();
}

// The screen, the list's rectangle and the focused control's id as the chooser showed them
// when F2 went down.
std::vector<uint32_t> g_ChooserScreen;
RECT g_ChooserList{};
int g_nChooserFocus = 0;

LRESULT SeeTheChooser(int code, WPARAM key, LPARAM lParam)
{
    if (key == VK_F2 && !(static_cast<uint32_t>(lParam) & 0x80000000u)) {
        g_ChooserScreen = RenderDialogScreen();
        GetWindowRect(GetDlgItem(GetActiveWindow(), kFileChooserList), &g_ChooserList);
        g_nChooserFocus = GetDlgCtrlID(GetFocus());
    }
    return CallNextHookEx(nullptr, code, key, lParam);
}

ChooserRun FileChooser::RunSeen(bool bSave, const char* lpFolder, const char* lpFilter, const char* lpDefExt,
                                const char* lpOffered, const std::vector<DIALOGACTION>& actions)
{
    HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, SeeTheChooser, nullptr, GetCurrentThreadId());
    g_ChooserScreen.clear();
    g_nChooserFocus = 0;
    const ChooserRun run = Run(bSave, lpFolder, lpFilter, lpDefExt, lpOffered, actions);
    UnhookWindowsHookEx(hook);
    return run;
}

// The ink (black pixels) of each of the list's rows as g_ChooserScreen shows them, row by row,
// left to right, one byte a pixel.
std::vector<std::vector<uint8_t>> ListRowInk(int rows)
{
    constexpr int kRow = 16;
    std::vector<std::vector<uint8_t>> ink;
    const RECT& r = g_ChooserList;
    for (int row = 0; row < rows; ++row) {
        std::vector<uint8_t> pixels;
        for (int y = r.top + 2 + row * kRow; y < r.top + 2 + (row + 1) * kRow; ++y)
            for (int x = r.left + 2; x < r.right - 20; ++x)
                pixels.push_back(g_ChooserScreen[static_cast<size_t>(y) * kDialogScreenWidth + static_cast<size_t>(x)] ==
                                 0xFF000000);
        ink.push_back(std::move(pixels));
    }
    return ink;
}

int Count(const std::vector<uint8_t>& pixels)
{
    int n = 0;
    for (uint8_t p : pixels) n += p;
    return n;
}

TEST_F(FileChooser, ItOpensWithTheNameBoxFocusedAndNothingSelected)
{
    // Whatever the list holds first ([..] below the program's folder, a folder of the folder's
    // own in it) is only shown: every row is black on white, and Enter chooses and opens nothing.
    for (const char* lpFolder : {"data\\stg4", ""}) {
        SCOPED_TRACE(lpFolder);
        ResetDialogHost();
        const ChooserRun run = RunSeen(false, lpFolder, kStageFilter, "stg4_*;rpl4_*", "", {Key(VK_F2), Key(VK_RETURN)});
        EXPECT_FALSE(run.chosen);
        EXPECT_EQ(run.folder, lpFolder);
        EXPECT_EQ(g_nChooserFocus, kFileChooserName);
        ASSERT_FALSE(g_ChooserScreen.empty());
        const RECT& r = g_ChooserList;
        int black = 0, coloured = 0;
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 20; ++x) {
                const uint32_t p = g_ChooserScreen[static_cast<size_t>(y) * kDialogScreenWidth + static_cast<size_t>(x)];
                if (p == 0xFF000000) ++black;
                else if (p != 0xFFFFFFFF) ++coloured;
            }
        EXPECT_GT(black, 100);
        EXPECT_EQ(coloured, 0);
        EXPECT_TRUE(HostRecordedMessageBoxes().empty());
    }
    ResetDialogHost();
}

TEST_F(FileChooser, NamesNeitherFontHasShowTheirOwnCharacters)
{
    // Two names of the same Hangul syllables in the other order: drawn as the font's empty boxes
    // they would look alike.
    m_Folder.MakeFolder("hangul");
    for (const char* name : {"hangul/글한_00.rpl4_751", "hangul/한글_00.rpl4_751"}) m_Folder.WriteFile(name, "r");
    const ChooserRun run = RunSeen(false, "hangul", kReplayOpenFilter, "rpl4_*", "", {Key(VK_F2)});
    EXPECT_FALSE(run.chosen);
    ASSERT_FALSE(g_ChooserScreen.empty());
    WriteDialogScreenPng(g_ChooserScreen, ScreenshotPath("file_chooser_hangul_names.png"));
    // [..], 글한_00, 한글_00.
    const std::vector<std::vector<uint8_t>> rows = ListRowInk(3);
    EXPECT_GT(Count(rows[1]), 60);
    EXPECT_GT(Count(rows[2]), 60);
    EXPECT_NE(rows[1], rows[2]);
    ResetDialogHost();
}

TEST_F(FileChooser, NamesShowAsTheHostNamesThemAndItsOwnWordsAsWritten)
{
    // A folder and files under the host's names, and a filter whose words read like marks. The
    // list draws "Zoë_00" as wide as "Zoe_00" (not as "Zo?C3?AB_00"); the folder shown and the
    // offered name are the host's; the filter's words stay as written.
    m_Folder.MakeFolder("Zoë");
    for (const char* name : {"Zoë/A_00.rpl4_751", "Zoë/Zoë_00.rpl4_751", "Zoë/Zoe_00.rpl4_751"}) m_Folder.WriteFile(name, "r");
    const char filter[] = "ReplayFile ?3A ?C3x ( *.rpl4_* )\0*.rpl4_*\0";
    RunSeen(true, "Zo?C3?AB", filter, "rpl4_*", "Zo?C3?AB_01.rpl4_751",
            {{DialogActionKind::Focus, kFileChooserList, {}}, Key(VK_F2)});
    const std::vector<RECORDEDDIALOG> dialogs = HostRecordedDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    std::map<int, std::string> shown;
    for (size_t i = 0; i < dialogs[0].controls.size() && i < dialogs[0].shownTexts.size(); ++i)
        if (dialogs[0].controls[i].first != 0) shown[dialogs[0].controls[i].first] = dialogs[0].shownTexts[i];
    EXPECT_EQ(shown[kFileChooserFolderText], "Zoë\\");
    EXPECT_EQ(shown[kFileChooserName], "Zoë_01.rpl4_751");
    EXPECT_EQ(shown[kFileChooserFilterText], "ReplayFile ?3A ?C3x ( *.rpl4_* )");

    // The list: [..], A_00, Zoë_00, Zoe_00, none selected, all in black on white.
    ASSERT_FALSE(g_ChooserScreen.empty());
    WriteDialogScreenPng(g_ChooserScreen, ScreenshotPath("file_chooser_host_names.png"));
    const RECT& r = g_ChooserList;
    std::vector<std::pair<int, int>> rows;   // the inked x extent of each band of black rows
    bool inBand = false;
    for (int y = r.top + 2; y < r.bottom - 2; ++y) {
        int left = 1 << 20, right = -1;
        for (int x = r.left + 2; x < r.right - 20; ++x)
            if (g_ChooserScreen[static_cast<size_t>(y) * kDialogScreenWidth + static_cast<size_t>(x)] == 0xFF000000)
                left = std::min(left, x), right = std::max(right, x);
        if (right < 0) {
            inBand = false;
            continue;
        }
        if (!inBand) rows.emplace_back(left, right);
        rows.back() = {std::min(rows.back().first, left), std::max(rows.back().second, right)};
        inBand = true;
    }
    ASSERT_GE(rows.size(), 3u);
    const int umlaut = rows[rows.size() - 2].second - rows[rows.size() - 2].first;
    const int plain = rows.back().second - rows.back().first;
    EXPECT_GT(plain, 40);
    EXPECT_LE(std::abs(umlaut - plain), 2);
    ResetDialogHost();
}

TEST_F(FileChooser, ItsLabelsButtonsAndRefusalsFollowTheLayerLanguage)
{
    // Each chooser starts in the program's folder and is refused every name the cases type
    // (the save chooser's overwrite question is answered No), then cancelled.
    struct Case {
        LayerLanguage language;
        bool bSave;
        std::vector<std::pair<int, std::string>> controls;   // UTF-8, in the chooser's order
        std::string title;
        std::vector<std::string> boxes;                       // UTF-8, one per typed name
    };
    // A name longer than the host's file names take names no file that could be there.
    const std::string tooLong = "user_data\\rpl4\\" + std::string(300, 'x') + ".rpl4_751";
    const std::vector<std::string> openTyped = {"..\\x", "data\\stg4\\A.STG4_000", "none\\a.rpl4_751",
                                                "user_data\\rpl4\\gone.rpl4_751", tooLong};
    const std::vector<std::string> saveTyped = {"user_data\\rpl4\\Forest_00.rpl4_751"};
    const Case cases[] = {
        {LayerLanguage::Japanese, false,
         {{0, "場所:"}, {kFileChooserFolderText, "（プログラムのフォルダー）"}, {kFileChooserList, ""}, {0, "ファイル名:"},
          {kFileChooserName, ""}, {0, "種類:"}, {kFileChooserFilterText, "ReplayFile ( *.rpl4_* )"}, {1, "開く"},
          {2, "キャンセル"}},
         "開く",
         {"「..\\x」\nこの場所は選べません。", "「data\\stg4\\A.STG4_000」\nこの種類のファイルは選べません。",
          "「none」\nフォルダーが見つかりません。",
          "「user_data\\rpl4\\gone.rpl4_751」\nファイルが見つかりません。\nファイル名を確かめてください。",
          "「" + tooLong + "」\nパスが長すぎるため開けません。"}},
        {LayerLanguage::English, false,
         {{0, "Look in:"}, {kFileChooserFolderText, "(the program's folder)"}, {kFileChooserList, ""}, {0, "File name:"},
          {kFileChooserName, ""}, {0, "Files of type:"}, {kFileChooserFilterText, "ReplayFile ( *.rpl4_* )"}, {1, "Open"},
          {2, "Cancel"}},
         "Open",
         {"\"..\\x\"\nThis location cannot be chosen.", "\"data\\stg4\\A.STG4_000\"\nFiles of this type cannot be chosen.",
          "\"none\"\nThe folder was not found.", "\"user_data\\rpl4\\gone.rpl4_751\"\nThe file was not found.\nCheck the file name.",
          "\"" + tooLong + "\"\nThe path is too long to be opened."}},
        {LayerLanguage::Japanese, true,
         {{0, "場所:"}, {kFileChooserFolderText, "（プログラムのフォルダー）"}, {kFileChooserList, ""}, {0, "ファイル名:"},
          {kFileChooserName, ""}, {0, "種類:"}, {kFileChooserFilterText, "ReplayFile ( *.rpl4_751 )"}, {1, "保存"},
          {2, "キャンセル"}},
         "名前を付けて保存",
         {"「user_data\\rpl4\\Forest_00.rpl4_751」は既に存在します。\n上書きしますか？"}},
        {LayerLanguage::English, true,
         {{0, "Look in:"}, {kFileChooserFolderText, "(the program's folder)"}, {kFileChooserList, ""}, {0, "File name:"},
          {kFileChooserName, ""}, {0, "Files of type:"}, {kFileChooserFilterText, "ReplayFile ( *.rpl4_751 )"}, {1, "Save"},
          {2, "Cancel"}},
         "Save As",
         {"\"user_data\\rpl4\\Forest_00.rpl4_751\" already exists.\nDo you want to replace it?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bSave ? "save " : "open ") + (c.language == LayerLanguage::English ? "English" : "Japanese"));
        ResetDialogHost();
        SetLayerLanguage(c.language);
        std::vector<DIALOGACTION> actions;
        for (const std::string& typed : c.bSave ? saveTyped : openTyped) actions.push_back(Choose(typed.c_str()));
        if (c.bSave) HostQueueMessageBoxAnswer(IDNO);
        const ChooserRun run = Run(c.bSave, "", c.bSave ? kReplaySaveFilter : kReplayOpenFilter,
                                   c.bSave ? "rpl4_751" : "rpl4_*", "", actions);
        EXPECT_FALSE(run.chosen);
        const std::vector<RECORDEDDIALOG> dialogs = HostRecordedDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(Cp932ToUtf8(dialogs[0].caption), c.title);
        std::vector<std::pair<int, std::string>> controls;
        for (const auto& [id, text] : dialogs[0].controls) controls.emplace_back(id, Cp932ToUtf8(text));
        EXPECT_EQ(controls, c.controls);
        std::vector<std::string> boxes;
        for (const RecordedMessageBox& box : HostRecordedMessageBoxes()) {
            boxes.push_back(box.textUtf8);
            EXPECT_EQ(box.captionUtf8, c.title);
        }
        EXPECT_EQ(boxes, c.boxes);
    }
    ResetDialogHost();
}

}  // namespace
