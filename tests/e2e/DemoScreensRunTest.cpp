// The demo's screens after a stage fit: the results panel stands clear of the screen's edge and
// lists only what the hero has, and the head and lines of every ranking stay inside its window,
// in both languages of the player's own texts. The stage has no backgrounds, so every pixel that
// is not the dark fill was drawn by the stage's few objects or by the screen under test.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/e2e/DemoRun.h"

namespace {

// Hero, slime and goal close together: walking and shooting clears it in about 110 frames.
const std::vector<const char*> kArena = GroundStage("  P        s     G  ");

void HideBackgrounds(cEdStage& stage)
{
    for (cEdStageBackground& background : stage.m_vBackground) background.m_bShown = 0;
}

// The bounds of the pixels inside a rectangle that differ from the fill; empty when none do.
struct Bounds {
    int32_t left = 640, top = 480, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};

Bounds Drawn(const Frame& f, uint32_t fill, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    Bounds b;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            if (f.pixels[size_t(y) * f.width + x] == fill) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    return b;
}

class DemoScreensRun : public DemoProjectRun {
public:
    DemoScreensRun() : DemoProjectRun("screens") {}
};

// The results at frame 500; F3 then enters the ranking under the name "abc" and shows the score
// ranking, and V steps on to each other kind the mode ranks, one every 20 frames.
constexpr int kResultsFrame = 500;
constexpr int kRankingFrames[4] = {550, 570, 590, 610};

std::string ClearEnterAndStepThroughTheRankings()
{
    std::string input = Press(60, "DOWN") + Press(66, "DOWN") + Press(72, "DOWN") + Press(78, "Z");
    input += "250 down RIGHT\n";
    for (int f = 260; f < 440; f += 12) input += Press(f, "X");
    input += "450 up RIGHT\n" + Press(520, "F3");
    for (int k = 1; k < 4; ++k) input += Press(kRankingFrames[k] - 10, "V");
    return input;
}

TEST_F(DemoScreensRun, ResultsAndRankingsStayInsideTheirWindows)
{
    WriteStage("Arena", kArena, HideBackgrounds);
    WriteWholeFile(m_Folder + "/dialogs.txt", "choose data\\stg4\\Arena.stg4_000\ntype abc\nclick 1000\n");
    for (const int english : {1, 0}) {
        SCOPED_TRACE(english ? "English" : "Japanese");
        WriteWholeFile(m_Folder + "/System.ini", "Direct3D=1\nWindowMode=1\nBpp=32\nVSync=0\nShowFps=0\nEnglish=" +
                                                     std::to_string(english) + "\nExit\n");
        const PlayerResult result = RunWithInput(kRankingFrames[3] + 5, ClearEnterAndStepThroughTheRankings(), "shot.bmp",
                                                 {"--dialogs=dialogs.txt", "--dump-every=10"});
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;

        // The results: the panel at (336, 224) has a row for the score, the time left, the clear
        // time and the HP (the hero has no SP), and a cell of room to the screen's right edge.
        const Frame results = Dump("shot_" + std::to_string(kResultsFrame) + ".bmp");
        ASSERT_EQ(results.pixels.size(), 640u * 480u);
        const uint32_t fill = results.pixels[size_t(100) * 640 + 600];
        const Bounds panel = Drawn(results, fill, 330, 223, 640, 330);
        ASSERT_FALSE(panel.Empty());
        EXPECT_EQ(panel.left, 335);
        EXPECT_EQ(panel.top, 223);
        EXPECT_EQ(panel.bottom, 224 + 4 * 16);
        EXPECT_LE(panel.right, 640 - 16);

        // Each ranking's window spans 184 to 455 from y 64 down; nothing of the head or the lines
        // falls beside it, above the hero and the key he carries.
        for (const int frame : kRankingFrames) {
            SCOPED_TRACE(frame);
            const Frame ranking = Dump("shot_" + std::to_string(frame) + ".bmp");
            ASSERT_EQ(ranking.pixels.size(), 640u * 480u);
            const Bounds window = Drawn(ranking, fill, 0, 60, 640, 360);
            ASSERT_FALSE(window.Empty());
            EXPECT_EQ(window.left, 184);
            EXPECT_EQ(window.right, 455);
            EXPECT_EQ(window.top, 64);
        }
    }
}

}  // namespace
