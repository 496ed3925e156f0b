// Whole-program runs of the picture command when its picture cannot be read: a damaged picture is
// named in one box and ends the program, and a read that the program's close cuts short is no
// failure at all: no box, no report line, and the program ends as a close does. Which picture the
// close cuts short is made certain by the player's scripted close on the first look between the
// pieces of a large picture's read (--close-at-long-step=1), never by timing; read to its end, the
// same picture covers the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/DemoRun.h"
#include "tests/e2e/FeatureFlows.h"
#include "tests/platform_graphics/BmpFixture.h"
#include "tools/demo/DemoFlows.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kLargeColour = 0x30A0C8;
constexpr int kKeyFrame = 200;   // the hero's button: his flow shows the pictures

// A 24-bit picture of one colour, large enough (1024 x 1024, 3 MiB) to be read in pieces.
std::string LargePicture()
{
    constexpr int32_t kSide = 1024;
    const bmpfixture::Image image{kSide, kSide, std::vector<uint32_t>(size_t(kSide) * kSide, kLargeColour)};
    const std::vector<uint8_t> bytes = bmpfixture::Encode(image, {});
    return std::string(bytes.begin(), bytes.end());
}

// The picture command: database picture n at the screen's top left, until the stage ends.
cEdCommand ShowPicture(int32_t n)
{
    return FlowCommand(kCommandPicture, 0, {n, 3, 0, 0, 0, 0, 1, 100, 1, 0, 0, 1, 0, 0, 0});
}

class PictureReadRun : public DemoProjectRun, public ::testing::WithParamInterface<int> {
public:
    PictureReadRun() : DemoProjectRun("pictureread") {}

protected:
    void SetUp() override
    {
        DemoProjectRun::SetUp();
        // The demo's SUPER picture becomes a large picture, and its closing picture is cut in half.
        WriteWholeFile(m_Folder + "/bmp/Super.bmp", LargePicture());
        const std::string theEnd = ReadWholeFile(m_Folder + "/bmp/TheEnd.bmp");
        WriteWholeFile(m_Folder + "/bmp/TheEnd.bmp", theEnd.substr(0, theEnd.size() / 2));
    }
    // Plays a one-screen stage whose hero shows the pictures on his button; more options follow.
    PlayerResult Play(const std::vector<int32_t>& pictures, std::vector<std::string> args)
    {
        WriteStage("Feature", GroundStage("    P               "), [&pictures](cEdStage& stage) {
            stage.m_nBgm = 0;
            for (cEdChara& chara : stage.m_vChara) {
                if (chara.m_nController != 0) continue;
                std::vector<cEdCommand> commands;
                for (int32_t n : pictures) commands.push_back(ShowPicture(n));
                chara.m_vFlow = {OnButton(chara, commands)};
            }
        });
        fs::remove(m_Folder + "/Report_Game.txt");
        args.insert(args.end(), {"--frame-log=frames.txt", "data\\stg4\\Feature.stg4_000"});
        return RunWithInput(kKeyFrame + 100, Press(kKeyFrame, "Z"), "f.bmp", args);
    }
    // The boxes the run showed, one line each.
    static std::vector<std::string> Boxes(const PlayerResult& result)
    {
        std::vector<std::string> boxes;
        size_t at = 0;
        while ((at = result.errorText.find("[box]", at)) != std::string::npos) {
            const size_t end = result.errorText.find('\n', at);
            boxes.push_back(result.errorText.substr(at, end - at));
            at = end;
        }
        return boxes;
    }
    // The run ended on the close that came with the hero's button, not at the frame limit.
    void ExpectClosedAtTheKey(const PlayerResult& result)
    {
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        EXPECT_LE(ReadFrameLog(m_Folder + "/frames.txt").size(), size_t(kKeyFrame) + 10);
    }
    std::string Report() const { return ReadWholeFile(m_Folder + "/Report_Game.txt"); }
};

TEST_P(PictureReadRun, ADamagedPictureIsNamedInOneBoxThoughTheNextReadIsCutShortByTheClose)
{
    // The damaged picture's box posts the close; the next command's read of the intact large
    // picture meets it at its first look.
    const PlayerResult result = Play({DemoPictureTheEnd, DemoPictureSuper}, {"--close-at-long-step=1"});
    ExpectClosedAtTheKey(result);
    EXPECT_EQ(Boxes(result), std::vector<std::string>{"[box] エラー | bmp\\TheEnd.bmp 読み込み失敗！ | answer 1 | buttons OK"})
        << result.errorText;
    EXPECT_EQ(Report().find("LoadImage Err bmp\\Super.bmp"), std::string::npos) << Report();
    // Direct3D names the damaged file in the report as well.
    if (GetParam() == 1) {
        EXPECT_NE(Report().find("LoadImage Err bmp\\TheEnd.bmp"), std::string::npos) << Report();
    }
}

TEST_P(PictureReadRun, ACloseInsideAPictureReadIsNoFailure)
{
    {
        SCOPED_TRACE("read to its end");
        const PlayerResult result = Play({DemoPictureSuper}, {});
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        EXPECT_TRUE(Boxes(result).empty()) << result.errorText;
        // It covers the stage; only the status bar, the time and the hint are drawn over it.
        const Frame frame = Dump("f.bmp");
        EXPECT_GT(CountPixels(frame, 0, 0, 640, 480, [](uint32_t p) { return p == kLargeColour; }), 640 * 480 * 9 / 10);
    }
    const PlayerResult result = Play({DemoPictureSuper}, {"--close-at-long-step=1"});
    ExpectClosedAtTheKey(result);
    EXPECT_TRUE(Boxes(result).empty()) << result.errorText;
    EXPECT_EQ(Report().find("LoadImage Err"), std::string::npos) << Report();
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PictureReadRun, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "Direct3D" : "DirectDraw");
                         });

}  // namespace
