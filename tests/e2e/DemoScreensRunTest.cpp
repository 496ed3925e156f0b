// The demo's screens fit: the status bar's icons stand in the line of their counts; after a stage
// the results panel stands clear of the screen's edge and lists only what the hero has, and the
// head and lines of every ranking stay inside its window, in both languages of the player's own
// texts; at the screen's foot nothing but the hint for the ranking is added to the ground, and only
// while F3 would enter a ranking; the riverside path's first part, whose key leads on to the
// second, greets with where it leads, and its results, which enter no ranking, leave the foot
// bare; and the boxes of the demo's texts leave room between their last letter and their right
// edge. The arena has no backgrounds, so every pixel that is not the dark fill was drawn by the
// stage's few objects or by the screen under test.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/DemoRoutes.h"
#include "tests/e2e/DemoRun.h"
#include "tools/demo/DemoPalette.h"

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
    std::string input = kChooseFreePlay;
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
        // falls beside it, above the hero and the key he carries. Its frame's four lines stand
        // whole: the hint for the next kind, whose letters end on the bottom line, runs no tail
        // into it.
        for (const int frame : kRankingFrames) {
            SCOPED_TRACE(frame);
            const Frame ranking = Dump("shot_" + std::to_string(frame) + ".bmp");
            ASSERT_EQ(ranking.pixels.size(), 640u * 480u);
            const Bounds window = Drawn(ranking, fill, 0, 60, 640, 360);
            ASSERT_FALSE(window.Empty());
            EXPECT_EQ(window.left, 184);
            EXPECT_EQ(window.right, 455);
            EXPECT_EQ(window.top, 64);
            EXPECT_EQ(FrameMisses(ranking, Window{"", 184, 64, 272, 352}), 0);
        }
    }
}

// The narrowest room, over the rows from y0 to y1, between the last text pixel of a row and the
// box's right frame: each row is read from x0, inside the box, to the first pixel of the frame
// colour. -1 when a row meets no frame.
int32_t RoomRightOfText(const Frame& f, int32_t x0, int32_t y0, int32_t y1)
{
    const uint32_t frame = DemoRgb(ColFrame);
    int32_t room = 640;
    for (int32_t y = y0; y < y1; ++y) {
        int32_t lastText = x0;
        int32_t x = x0;
        while (x < f.width && f.pixels[size_t(y) * f.width + x] != frame) {
            if (IsText(f.pixels[size_t(y) * f.width + x])) lastText = x;
            ++x;
        }
        if (x == f.width) return -1;
        room = std::min(room, x - lastText - 1);
    }
    return room;
}

// A box to measure: the dumped frame it is in, a point inside it and the rows of its texts.
struct TextBox {
    const char* lpName;
    int frame;
    int32_t x0, y0, y1;
};

void ExpectRoomRightOfTexts(const std::string& shots, const std::vector<TextBox>& boxes,
                            const std::function<Frame(const std::string&)>& dump)
{
    for (const TextBox& box : boxes) {
        SCOPED_TRACE(box.lpName);
        const Frame f = dump(shots + "_" + std::to_string(box.frame) + ".bmp");
        ASSERT_EQ(f.pixels.size(), 640u * 480u);
        EXPECT_GE(RoomRightOfText(f, box.x0, box.y0, box.y1), 12);
    }
}

// Pixels of the screen's foot in which a frame differs from one of play, besides those in which it
// shows text.
int FootChangedBesidesText(const Frame& play, const Frame& f)
{
    int n = 0;
    for (int32_t y = kFootTop; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            const size_t at = size_t(y) * 640 + size_t(x);
            if (f.pixels.at(at) != play.pixels.at(at) && !IsText(f.pixels[at])) ++n;
        }
    return n;
}

// Free play of the arena: a pause at frame 250 (its menu at 260, left with cancel at 262), the
// clear, the results with the ranking's hint and the panel at 530, F3 at 540 and the ranking under
// the name "abc" at 570; V steps to the next kind at 580 and 600, Z closes the ranking at 625 and
// the results stand again, without the hint, at 640.
std::string PauseClearAndEnter()
{
    std::string input = kChooseFreePlay;
    input += Press(250, "SPACE") + Press(262, "X") + "270 down RIGHT\n";
    for (int f = 280; f < 460; f += 12) input += Press(f, "X");
    return input + "470 up RIGHT\n" + Press(540, "F3") + Press(580, "V") + Press(600, "V") + Press(625, "Z");
}

TEST_F(DemoScreensRun, OnlyTheRankingHintStandsAtTheFootAndBoxesLeaveRoomAfterTheirTexts)
{
    WriteStage("Arena", kArena, HideBackgrounds);
    WriteWholeFile(m_Folder + "/dialogs.txt", "choose data\\stg4\\Arena.stg4_000\ntype abc\nclick 1000\n");
    for (const int direct3d : {1, 0}) {
        SCOPED_TRACE(direct3d ? "Direct3D" : "DirectDraw");
        // The player's own texts in English, as the demo's System.ini has them: their ranking head is
        // the longer.
        WriteWholeFile(m_Folder + "/System.ini", "Direct3D=" + std::to_string(direct3d) +
                                                     "\nWindowMode=1\nBpp=32\nVSync=0\nShowFps=0\nEnglish=1\nExit\n");
        const PlayerResult result =
            RunWithInput(650, PauseClearAndEnter(), "shot.bmp", {"--dialogs=dialogs.txt", "--dump-every=10"});
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;

        // The foot shows the ground as play showed it (at frame 240): on the results only the hint's
        // letters are added, and nothing is left of them while the ranking stands or once it is
        // closed.
        const Frame play = Dump("shot_240.bmp");
        const Frame results = Dump("shot_530.bmp");
        ASSERT_EQ(play.pixels.size(), 640u * 480u);
        ASSERT_EQ(results.pixels.size(), 640u * 480u);
        EXPECT_GT(WhitePixels(results, 0, kHintTop, 640, kHintBottom), 200);
        EXPECT_EQ(FootChangedBesidesText(play, results), 0);
        for (const int frame : {570, 590, 610, 640}) {
            SCOPED_TRACE(frame);
            const Frame after = Dump("shot_" + std::to_string(frame) + ".bmp");
            ASSERT_EQ(after.pixels.size(), 640u * 480u);
            EXPECT_TRUE(SameCell(after, 0, kFootTop, play, 0, kFootTop, 640, 480 - kFootTop));
        }
        EXPECT_GT(ResultsPanel(Dump("shot_640.bmp")), 10000);

        // The pause menu (quit, continue, retry) centred on 320 from y 272; the results panel at
        // (336, 224); the heads of the rankings of the score, the time left and the clear time in
        // their window from (184, 64). Each is read from a point inside it.
        ExpectRoomRightOfTexts("shot",
                               {{"pause menu", 260, 300, 273, 320},
                                {"results panel", 530, 400, 225, 288},
                                {"score's ranking head", 570, 300, 65, 80},
                                {"time left's ranking head", 590, 300, 65, 80},
                                {"clear time's ranking head", 610, 300, 65, 80}},
                               [this](const std::string& name) { return Dump(name); });
    }
}

// The riverside path's first part in free play, as a newcomer plays it: the greeting stands above
// the hero from the start of play at 258 until Right goes down at 268, fully open at frame 260; by
// 790 the view has come to the part's end, whose ground it shows to the last frame; the results of
// the part stand at 920, and F3 at 930 does nothing, as the part enters no ranking.
TEST_F(DemoScreensRun, TheRiversidePathsFirstPartGreetsWithWhereItsKeyLeadsAndLeavesTheFootBare)
{
    const Route& route = kRiversidePart1;
    const int32_t nPlay = 100 + route.nBanners * kBannerFrames;
    const std::string input = kChooseFreePlay + RouteScript(route, nPlay) + Press(930, "F3");
    WriteWholeFile(m_Folder + "/dialogs.txt", std::string("choose ") + route.lpStageFile + "\n");
    for (const int direct3d : {1, 0}) {
        SCOPED_TRACE(direct3d ? "Direct3D" : "DirectDraw");
        SetDisplay(direct3d, 32);
        const PlayerResult result = RunWithInput(970, input, "part.bmp", {"--dialogs=dialogs.txt", "--dump-every=10"});
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;

        // The greeting's window, from y 302 down to his head and whole on the screen: its lines
        // keep most of a letter's cell free from each of its frame's four lines.
        {
            const Frame greeting = Dump("part_260.bmp");
            ASSERT_EQ(greeting.pixels.size(), 640u * 480u);
            const Window win = WindowAround(greeting, 320, 340);
            ASSERT_GT(win.w, 0);
            EXPECT_GE(win.x, 0);
            EXPECT_LE(win.x + win.w, 640);
            EXPECT_EQ(win.y, 302);
            EXPECT_EQ(win.y + win.h, 384);
            const TextRoom room = RoomAroundText(greeting, win);
            EXPECT_GE(room.left, 12);
            EXPECT_GE(room.right, 12);
            EXPECT_GE(room.top, 12);
            EXPECT_GE(room.bottom, 12);
        }

        // The results, before and after F3: no hint, and the foot as play showed it.
        const Frame play = Dump("part_790.bmp");
        ASSERT_EQ(play.pixels.size(), 640u * 480u);
        EXPECT_GT(ResultsPanel(Dump("part_920.bmp")), 10000);
        for (const int frame : {920, 960}) {
            SCOPED_TRACE(frame);
            const Frame results = Dump("part_" + std::to_string(frame) + ".bmp");
            ASSERT_EQ(results.pixels.size(), 640u * 480u);
            EXPECT_EQ(WhitePixels(results, 0, kFootTop, 640, 480), 0);
            EXPECT_TRUE(SameCell(results, 0, kFootTop, play, 0, kFootTop, 640, 480 - kFootTop));
        }
    }
}

TEST_F(DemoScreensRun, TheMapsBoxesLeaveRoomAfterTheirTexts)
{
    // New story; the map menu at 130; down to its last item and confirm: the question whether to
    // go back to the title; cancel it and the menu; on the map, confirm on the meadow: its prompt.
    const std::string input = Press(60, "Z") + Press(130, "X") + Press(210, "DOWN") + Press(216, "DOWN") +
                              Press(222, "DOWN") + Press(230, "Z") + Press(270, "X") + Press(280, "X") +
                              Press(380, "Z");
    const PlayerResult result = RunWithInput(430, input, "map.bmp", {"--dump-every=10"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    // The menu at (264, 192), four items; the question and the prompt centred from y 224 and 260.
    // Each is read from a point inside it.
    ExpectRoomRightOfTexts("map",
                           {{"map menu", 200, 400, 193, 256},
                            {"back to the title", 260, 300, 225, 256},
                            {"stage prompt", 420, 300, 261, 292}},
                           [this](const std::string& name) { return Dump(name); });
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
        200, kChooseFreePlay, "bar.bmp", {"--dialogs=dialogs.txt"});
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
