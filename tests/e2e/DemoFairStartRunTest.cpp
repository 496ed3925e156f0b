// The demo is fair to a newcomer from its first frame of play: in every stage and challenge, a hero
// who stands still after START, reading the screen, is left unhurt for five seconds of play; and
// each stage that has robots says how they are beaten on a sign that stands whole on its first
// screen, its text clear of its window's frame on both back ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "data/EdStage.h"
#include "tests/e2e/DemoRoutes.h"
#include "tests/e2e/DemoRun.h"
#include "tools/demo/DemoPalette.h"
#include "tools/demo/DemoStage.h"

namespace {

// A stage named on the command line shows its first banner from this frame.
constexpr int32_t kDirectBanners = 10;
// What a newcomer is given to read the screen before anything reaches him.
constexpr int32_t kStandStillSeconds = 5;
// The hero gets no HP back while he stands still, and a lost life shows the START banner again for
// longer than this, so a dump this often sees every hurt.
constexpr int32_t kDumpEvery = 30;

// The frame play begins on, for a stage named on the command line.
int32_t PlayStart(const Route& route) { return kDirectBanners + route.nBanners * kBannerFrames; }
// The first dumped frame from START on: play has begun there.
int32_t FirstDumpOfPlay(const Route& route) { return (PlayStart(route) + kDumpEvery - 1) / kDumpEvery * kDumpEvery; }

class DemoFairStartRun : public DemoProjectRun {
public:
    DemoFairStartRun() : DemoProjectRun("fairstart") {}
    // The stage file as the generator wrote it.
    cEdStage LoadStage(const char* lpFile)
    {
        cEdStage stage;
        EXPECT_TRUE(InFolder(m_Folder, [&] { return stage.LoadFromFile(lpFile) != 0; })) << lpFile;
        return stage;
    }
    // A run of the stage named on the command line, without a key pressed, dumping every
    // kDumpEvery frames up to nFrames.
    PlayerResult StandStill(const Route& route, int32_t nFrames)
    {
        return RunWithInput(nFrames, "", "still.bmp", {"--dump-every=" + std::to_string(kDumpEvery), route.lpStageFile});
    }
    // The stage's first screen of play, as the hero stands still: the first dump from START on.
    void FirstScreen(const Route& route, Frame& f)
    {
        const PlayerResult result = StandStill(route, FirstDumpOfPlay(route));
        ASSERT_FALSE(result.timedOut);
        ASSERT_EQ(result.exitCode, 0) << result.errorText;
        f = Dump("still.bmp");
        ASSERT_EQ(f.pixels.size(), 640u * 480u);
    }
};

// Every stage of the story and every challenge.
const std::vector<const Route*> kEveryStage = {&kMeadow,     &kRiversidePart1, &kRiversidePart2, &kCastle,
                                               &kSlimeField, &kBatValley,      &kCastleChallenge};

class StandStillRun : public DemoFairStartRun, public ::testing::WithParamInterface<const Route*> {};

TEST_P(StandStillRun, AHeroWhoStandsStillAfterStartIsUnhurtForFiveSeconds)
{
    const Route& route = *GetParam();
    const cEdStage stage = LoadStage(route.lpStageFile);
    const int32_t hero = stage.FindHero();
    ASSERT_GE(hero, 0);
    const int32_t nMaxHP = stage.m_vChara[size_t(hero)].m_nMaxHP;
    // A stage plays at its own rate: the seconds are seconds of its play.
    const int32_t nRate = stage.m_nFrameRate > 0 ? stage.m_nFrameRate : 60;
    const int32_t nPlay = PlayStart(route);
    const int32_t nEnd = nPlay + kStandStillSeconds * nRate;
    const PlayerResult result = StandStill(route, nEnd + kDumpEvery);
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.errorText;

    // START stands until play begins, where this count of frames puts it.
    const int32_t nFirst = FirstDumpOfPlay(route);
    const Frame banner = Dump("still_" + std::to_string(nFirst - kDumpEvery) + ".bmp");
    ASSERT_EQ(banner.pixels.size(), 640u * 480u);
    EXPECT_GT(StartBanner(banner), 50);
    // From START on, every dump shows the full HP gauge, and the life is never lost.
    const ExpectedStatusBar full = ComposeStatusBar(m_Folder, nMaxHP, nMaxHP);
    for (int32_t n = nFirst; n <= nEnd + kDumpEvery; n += kDumpEvery) {
        const Frame f = Dump("still_" + std::to_string(n) + ".bmp");
        ASSERT_EQ(f.pixels.size(), 640u * 480u) << n;
        char seconds[16];
        std::snprintf(seconds, sizeof seconds, "%.2f", double(n - nPlay) / nRate);
        ASSERT_EQ(StatusBarMismatches(f, full), 0) << "the hero is hurt by " << seconds << " s after START";
        ASSERT_LT(StartBanner(f), 50) << "a life is lost by " << seconds << " s after START";
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, StandStillRun,
                         ::testing::ValuesIn(kEveryStage),
                         [](const ::testing::TestParamInfo<const Route*>& info) { return info.param->lpName; });

// A sign: the hero's message at a place of the stage, its block and text.
struct Sign {
    int32_t x = 0, y = 0;
    std::string text;
};

std::vector<Sign> Signs(const cEdStage& stage)
{
    std::vector<Sign> signs;
    const int32_t hero = stage.FindHero();
    if (hero < 0) return signs;
    for (const cEdFlow& flow : stage.m_vChara[size_t(hero)].m_vFlow)
        for (const cEdCommand& cmd : flow.m_vCommand)
            if (cmd.m_nFamily == 0 && cmd.m_nKind == 19 && cmd.m_vParam.size() > 2 && cmd.m_vParam[0] == 8)
                signs.push_back({cmd.m_vParam[1], cmd.m_vParam[2], cmd.m_strText});
    return signs;
}

// The sign that names robots, or one with an empty text when the stage has none.
Sign RobotSign(const cEdStage& stage)
{
    for (const Sign& sign : Signs(stage))
        if (sign.text.find("Robot") != std::string::npos) return sign;
    return {};
}

// Where a sign's text is read on the first screen of play (the view starts at the stage's top left
// corner, so the window stands at its block there): a point inside its window, and its rows.
struct SignRows {
    int32_t x0, y0, y1;
};
SignRows RowsOf(const Sign& sign)
{
    const int32_t nLines = int32_t(std::count(sign.text.begin(), sign.text.end(), '\n')) + 1;
    const int32_t y0 = sign.y * 32 + 2;
    return {sign.x * 32 + 8, y0, y0 + 16 * nLines};
}

TEST_F(DemoFairStartRun, EachStageWithRobotsTeachesThemOnASignOfItsFirstScreen)
{
    int32_t nStagesWithRobots = 0;
    for (const Route* lpRoute : kEveryStage) {
        SCOPED_TRACE(lpRoute->lpStageFile);
        const cEdStage stage = LoadStage(lpRoute->lpStageFile);
        if (std::none_of(stage.m_vChara.begin(), stage.m_vChara.end(), [](const cEdChara& c) {
                return c.m_nController != 0 && c.m_nGraphicKind == 1 && c.m_nGraphicIndex == CharaRobot;
            }))
            continue;
        ++nStagesWithRobots;
        const Sign sign = RobotSign(stage);
        ASSERT_FALSE(sign.text.empty()) << "no sign names the robots";
        const SignRows rows = RowsOf(sign);
        for (const int direct3d : {1, 0}) {
            SCOPED_TRACE(direct3d ? "Direct3D" : "DirectDraw");
            SetDisplay(direct3d, 32);
            Frame f;
            ASSERT_NO_FATAL_FAILURE(FirstScreen(*lpRoute, f));
            const auto [left, right] = RoomBesideText(f, rows.x0, rows.y0, rows.y1);
            // Whole on the screen, with most of a letter's cell free at each end of its longest line.
            EXPECT_GE(left, 12);
            EXPECT_GE(right, 12);
        }
    }
    // The castle, and the two challenges that have robots.
    EXPECT_EQ(nStagesWithRobots, 3);
}

// Every sign that stands on a stage's first screen keeps most of a letter's cell free between its
// text and its frame, on both back ends; a sign that runs on past the screen's right edge is read
// on its left only.
TEST_F(DemoFairStartRun, EverySignOnAStagesFirstScreenKeepsItsTextOffItsFrame)
{
    int32_t nSigns = 0;
    for (const Route* lpRoute : kEveryStage) {
        SCOPED_TRACE(lpRoute->lpStageFile);
        std::vector<Sign> signs = Signs(LoadStage(lpRoute->lpStageFile));
        std::erase_if(signs, [](const Sign& sign) { return RowsOf(sign).x0 >= 640 || RowsOf(sign).y1 > 480; });
        if (signs.empty()) continue;
        for (const int direct3d : {1, 0}) {
            SCOPED_TRACE(direct3d ? "Direct3D" : "DirectDraw");
            SetDisplay(direct3d, 32);
            Frame f;
            ASSERT_NO_FATAL_FAILURE(FirstScreen(*lpRoute, f));
            for (const Sign& sign : signs) {
                SCOPED_TRACE(sign.text);
                const SignRows rows = RowsOf(sign);
                const auto [left, right] = RoomBesideText(f, rows.x0, rows.y0, rows.y1);
                EXPECT_GE(left, 12);
                if (right != -1) {
                    EXPECT_GE(right, 12);
                }
                nSigns += direct3d;
            }
        }
    }
    // The meadow's first signs, the riverside path's two and the robots' three.
    EXPECT_GE(nSigns, 7);
}

}  // namespace
