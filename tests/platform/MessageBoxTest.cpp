#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/Host.h"
#include "platform/win/WinMessageBox.h"
#include "tests/TempFolder.h"

namespace {

class HeadlessBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostSelect(HostKind::Headless);
        HostClearRecordedMessageBoxes();
    }
};

TEST_F(HeadlessBoxes, UnansweredBoxGetsItsDefaultButton)
{
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNOCANCEL, IDYES},
        // A box that names its default button is answered with it.
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        // A default beyond the style's buttons falls back to the first.
        {MB_YESNO | MB_DEFBUTTON3, IDYES},
        {MB_OK | MB_DEFBUTTON2, IDOK},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "t", "c", c.type), c.answer) << std::hex << c.type;
    EXPECT_EQ(HostRecordedMessageBoxes().size(), std::size(cases));
}

TEST_F(HeadlessBoxes, QueuedAnswersAreUsedInOrderAndTextsAreRecordedBothWays)
{
    HostQueueMessageBoxAnswer(IDNO);
    HostQueueMessageBoxAnswer(IDCANCEL);
    // "エラー" and "表示" in code page 932.
    const char caption[] = "\x83\x47\x83\x89\x81\x5B";
    const char text[] = "\x95\x5C\x8E\xA6?";
    EXPECT_EQ(MessageBoxA(nullptr, text, caption, MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "b", "c", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "c", "c", MB_OKCANCEL), IDOK);
    auto boxes = HostRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].caption, caption);
    EXPECT_EQ(boxes[0].textUtf8, "表示?");
    EXPECT_EQ(boxes[0].captionUtf8, "エラー");
    EXPECT_EQ(boxes[0].type, MB_YESNO);
    EXPECT_EQ(boxes[0].answer, IDNO);
    EXPECT_EQ(boxes[2].answer, IDOK);
    HostClearRecordedMessageBoxes();
    EXPECT_TRUE(HostRecordedMessageBoxes().empty());
}

// The SDL host where no display can be reached: a box there can be neither seen nor answered.
class BoxesWithoutADisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A Wayland client finds its desktop in the runtime folder even without WAYLAND_DISPLAY:
        // an empty folder of the test's own stands in for it.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) {
            const char* value = std::getenv(name);
            if (value != nullptr) m_saved.emplace_back(name, value);
            unsetenv(name);
        }
        m_runtime = MakeScratchFolder("boxruntime").string();
        if (!m_runtime.empty()) setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        HostSelect(HostKind::Sdl);
    }
    void TearDown() override
    {
        HostSelect(HostKind::Headless);
        unsetenv("XDG_RUNTIME_DIR");
        for (const auto& [name, value] : m_saved) setenv(name.c_str(), value.c_str(), 1);
        if (!m_runtime.empty()) std::filesystem::remove_all(m_runtime);
    }
    std::vector<std::pair<std::string, std::string>> m_saved;
    std::string m_runtime;
};

TEST_F(BoxesWithoutADisplay, GoToStandardErrorAndAreAnsweredAsClosedWithoutAChoice)
{
    struct Case {
        UINT type;
        int answer;
    };
    // Never the agreeing button, even where it is the default.
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
    };
    // "エラー" and "表示" in code page 932.
    const char caption[] = "\x83\x47\x83\x89\x81\x5B";
    const char text[] = "\x95\x5C\x8E\xA6";
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const int answer = MessageBoxA(nullptr, text, caption, c.type);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer) << std::hex << c.type;
        EXPECT_NE(err.find("エラー | 表示"), std::string::npos) << err;
    }
}

}  // namespace
