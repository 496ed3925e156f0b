// The ranking-name dialog: at most three characters, OK writes the bound text, closing leaves it.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "platform/graphics/Gdi.h"
#include "platform/win/WinKeyboard.h"
#include "platform/win/WinMessage.h"
#include "shell/DialogResources.h"
#include "shell/WindowList.h"
#include "shell/cNameEntryDialog.h"

namespace {

class NameEntryDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDialogHost();
        m_Owner.SetWindowGeometry(640, 480, 100, 100, 640, 480, WS_CAPTION, 0, 0, 0, 0, 0);
        m_Owner.MoveWindowTo(0, 0);
    }
    INT_PTR Run(std::string* bound, int32_t english = 0)
    {
        // Each run builds a fresh dialog over the same owner, so the cases within one test share
        // no dialog state. OK writes into the bound string.
        cNameEntryDialog dialog(102, &m_Owner, 1, &WindowList, bound, english, 1);
        return dialog.DoModal(0);
    }
    cWindow m_Owner;
};

TEST_F(NameEntryDialog, TypingReplacesThePrefilledNameUpToThreeCharacters)
{
    struct Case {
        const char* lpTyped;
        const char* lpExpected;
    };
    // Each case types four characters and expects the first three. The limit counts characters,
    // not bytes, so three kana, or one letter and two kana, pass whole.
    for (const Case& c : {Case{"XYZW", "XYZ"}, Case{"あいうえ", "あいう"}, Case{"Aあい", "Aあい"}, Case{"漢字かなX", "漢字か"}}) {
        std::string name = "AAA";
        Queue(DialogActionKind::Type, 0, c.lpTyped);
        // Clicking control 1000, the OK button, ends the dialog with 1.
        Queue(DialogActionKind::Click, 1000);
        EXPECT_EQ(Run(&name), 1);
        EXPECT_EQ(name, c.lpExpected) << c.lpTyped;
    }
}

TEST_F(NameEntryDialog, EnterWithThePrefilledNameReturnsIt)
{
    std::string name = "ＡＢＣ";
    EXPECT_EQ(Run(&name), 1) << "no action: Enter presses OK";
    EXPECT_EQ(name, "ＡＢＣ");
}

TEST_F(NameEntryDialog, ClosingLeavesTheTextUnchanged)
{
    std::string name = "ABC";
    Queue(DialogActionKind::Type, 0, "XY");
    Queue(DialogActionKind::Close);
    EXPECT_EQ(Run(&name), 0);
    EXPECT_EQ(name, "ABC");
}

TEST_F(NameEntryDialog, EnterConfirmingACompositionDoesNotPressOk)
{
    std::string name = "ABC";
    Queue(DialogActionKind::Compose, 0, "かな");
    Queue(DialogActionKind::Snapshot, 0, ScreenshotPath("name_dialog_composing.png"));
    Queue(DialogActionKind::Key, VK_RETURN);   // confirms the composition
    Queue(DialogActionKind::Snapshot, 0, ScreenshotPath("name_dialog.png"));
    Queue(DialogActionKind::Close);            // had Enter pressed OK, the name would be "かな"
    EXPECT_EQ(Run(&name), 0);
    EXPECT_EQ(name, "ABC");

    // The second run starts from the same string, which still holds ABC because the first run
    // closed without writing.
    Queue(DialogActionKind::Compose, 0, "かな");
    Queue(DialogActionKind::Key, VK_RETURN);
    Queue(DialogActionKind::Key, VK_RETURN);   // the second Enter presses OK
    EXPECT_EQ(Run(&name), 1);
    EXPECT_EQ(name, "かな");
}

TEST_F(NameEntryDialog, EnglishChangesOnlyTheLabel)
{
    std::string name = "ABC";
    Queue(DialogActionKind::Snapshot, 0, ScreenshotPath("name_dialog_english.png"));
    Queue(DialogActionKind::Click, 1000);
    Run(&name, 1);
    const auto dialogs = HostRecordedDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    // Controls are recorded as id and text pairs; putting them in a map lets the checks look each
    // one up by id.
    std::map<int, std::string> texts(dialogs[0].controls.begin(), dialogs[0].controls.end());
    // Only the label's text differs in English; the OK button and the prefilled name read as
    // usual.
    EXPECT_EQ(texts[1007], "     Name");
    EXPECT_EQ(texts[1000], "OK");
    EXPECT_EQ(texts[1003], "ABC");
}

TEST_F(NameEntryDialog, ItsNameBoxScrollsRatherThanRefuseWhatIsWiderThanIt)
{
    // The program's template alone, without the dialog's three-character rule: four wide
    // characters, wider than the 42-pixel box, are all taken.
    RegisterProgramDialogs();
    // The procedure handles nothing beyond answering WM_INITDIALOG. Only the template's edit style
    // decides how much the box accepts.
    HWND dialog = CreateDialogParamA(nullptr, kNameEntryDialogResource, nullptr,
                                     [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; }, 0);
    ASSERT_NE(dialog, nullptr);
    HWND box = GetDlgItem(dialog, 1003);
    // ES_AUTOHSCROLL lets the edit box take text wider than itself, scrolling instead of stopping
    // at its right edge.
    EXPECT_EQ(GetWindowLongPtrA(box, GWL_STYLE) & ES_AUTOHSCROLL, ES_AUTOHSCROLL);
    SetFocus(box);
    DialogHostText("\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7");   // UTF-8, as the host gives it
    char text[16] = {};
    GetDlgItemText(dialog, 1003, text, sizeof text);
    EXPECT_EQ(std::string(text), "ＷＷＷＷ");
    DestroyWindow(dialog);
}

TEST_F(NameEntryDialog, WithoutABoundTextNothingIsEdited)
{
    // A null bound text is allowed: the dialog still runs and OK still returns 1.
    EXPECT_EQ(Run(nullptr), 1);
}

TEST(NameEntryTarget, OptionsWinOverAStageScene)
{
    std::string option = "OPT", stage = "STG";
    // Value 5 selects the options text and 3 selects the stage text; with 0 and no stage text the
    // result is null.
    EXPECT_EQ(NameEntryTarget(5, &option, &stage), &option);
    EXPECT_EQ(NameEntryTarget(3, &option, &stage), &stage);
    EXPECT_EQ(NameEntryTarget(0, &option, nullptr), nullptr);
}

}  // namespace
