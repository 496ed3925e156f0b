// The demo's screens fit: the status bar's icons stand in the line of their counts; after a stage
// the results panel stands clear of the screen's edge and lists only what the hero has, and the
// head and lines of every ranking stay inside its window, in both languages of the player's own
// texts. The stage has no backgrounds, so every pixel that is not the dark fill was drawn by the
// stage's few objects or by the screen under test.
#include <algorithm>
#include <utility>
#include <vector>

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

// The status bar, as a stage in free play shows it: each shown item's icon stands in the line of
// its number, the small font's digits drawn three pixels below the bar's top edge, and the lives
// are counted in digits. An item is laid out as the bar does it: 16 pixels of icon, then 16 a digit
// (50 for a gauge), the gaps between them alike.
TEST_F(DemoScreensRun, EachIconOfTheStatusBarStandsInTheLineOfItsCount)
{
    WriteStage("Arena", kArena, HideBackgrounds);
    WriteWholeFile(m_Folder + "/dialogs.txt", "choose data\\stg4\\Arena.stg4_000\n");
    const PlayerResult result = RunWithInput(
        200, Press(60, "DOWN") + Press(66, "DOWN") + Press(72, "DOWN") + Press(78, "Z"), "bar.bmp", {"--dialogs=dialogs.txt"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    const Frame bar = Dump("bar.bmp");
    ASSERT_EQ(bar.pixels.size(), 640u * 480u);

    cEdSystem system;
    ASSERT_TRUE(InFolder(m_Folder, [&] { return system.LoadFromFile(ProjectPathTable[35]) != 0; }));
    ASSERT_EQ(system.m_vStatus.size(), 5u);
    std::vector<int32_t> shown, widths;
    int32_t nSum = 0;
    for (int32_t i = 0; i < 5; ++i) {
        const cEdSystemStatus& item = system.m_vStatus[size_t(i)];
        if (item.m_bShow == 0) continue;
        ASSERT_NE(item.m_bIcon, 0) << i;
        shown.push_back(i);
        widths.push_back(16 + (i == 2 || i == 3 ? 50 : 16 * item.m_nDigits));
        nSum += widths.back();
    }
    ASSERT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 4}));   // the hero has no SP
    const int32_t nGap = (638 - nSum) / int32_t(shown.size() + 1);

    // The rows in which a part of the bar shows something over its band.
    const Sheet band(m_Folder, "bmp\\StatusWindow.bmp");
    const auto rows = [&](int32_t x0, int32_t x1) {
        std::pair<int32_t, int32_t> r = {20, -1};
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = x0; x < x1; ++x)
                if (bar.pixels[size_t(y) * 640 + size_t(x)] != band.Pixel(x, y)) {
                    r.first = std::min(r.first, y);
                    r.second = std::max(r.second, y);
                }
        return r;
    };
    int32_t x = nGap;
    for (size_t k = 0; k < shown.size(); ++k) {
        SCOPED_TRACE(shown[k]);
        const auto icon = rows(x, x + 16);
        const auto count = rows(x + 16, x + widths[k]);
        x += widths[k] + nGap;
        ASSERT_LE(icon.first, icon.second);
        ASSERT_LE(count.first, count.second);
        // Beside a number (the gauge's value is its fill), the icon is no higher than the number
        // and stands on the same line.
        EXPECT_GE(icon.first, count.first - 1);
        EXPECT_LE(icon.second, count.second + 2);
        if (shown[k] == 2) continue;
        // A count is digits, the small font's seven pixels high.
        EXPECT_EQ(count.second - count.first + 1, 7);
    }
}

}  // namespace
