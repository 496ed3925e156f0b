// The demo's lessons hold when a newcomer follows them: spikes take the hero's HP a point at a time,
// not his life at a touch; each stage's first pit that hurts is a block wide, a sign before the
// stage's first pit says how pits are jumped, and a jump made that way clears that pit from
// anywhere near its edge; and a robot walked up to under steady fire, as its sign says, falls
// without having hurt the hero, while one shot at from afar hurts him before it falls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/EdStage.h"
#include "tests/e2e/DemoRoutes.h"
#include "tests/e2e/DemoRun.h"
#include "tools/demo/DemoFlows.h"
#include "tools/demo/DemoStage.h"

namespace {

// A stage named on the command line shows its first banner from this frame.
constexpr int32_t kDirectBanners = 10;
// Dumps this often see every point of HP lost: a spike or an enemy hurts again after half a second.
constexpr int32_t kDumpEvery = 10;

// A frame of a run: its number, the hero's HP the status bar shows (-1 when it shows none of 0 to
// the most), and whether a life was lost (the START banner stands again).
struct Seen {
    int32_t nFrame, nHP;
    bool bLifeLost;
};

class DemoLessonsRun : public DemoProjectRun {
public:
    DemoLessonsRun() : DemoProjectRun("lessons") {}

    cEdStage LoadStage(const std::string& file)
    {
        cEdStage stage;
        EXPECT_TRUE(InFolder(m_Folder, [&] { return stage.LoadFromFile(file) != 0; })) << file;
        return stage;
    }
    void SaveStage(cEdStage& stage, const std::string& file)
    {
        ASSERT_TRUE(InFolder(m_Folder, [&] { return stage.SaveToFile(file) != 0; })) << file;
    }

    // The stage file named on the command line, played on the input from the first frame of play
    // (nPlay, after the stage's banners) to nPlay + nFrames, and what each kDumpEvery-th frame from
    // there shows.
    std::vector<Seen> Play(const std::string& file, int32_t nBanners, const std::string& input, int32_t nFrames,
                           int32_t nMaxHP)
    {
        const int32_t nPlay = kDirectBanners + nBanners * kBannerFrames;
        std::vector<Seen> seen;
        for (const auto& f : std::filesystem::directory_iterator(m_Folder))
            if (f.path().filename().string().rfind("lesson_", 0) == 0) std::filesystem::remove(f.path());
        const PlayerResult result = RunWithInput(nPlay + nFrames, input, "lesson.bmp",
                                                 {"--dump-every=" + std::to_string(kDumpEvery), file});
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        std::vector<ExpectedStatusBar> bars;
        for (int32_t n = 0; n <= nMaxHP; ++n) bars.push_back(ComposeStatusBar(m_Folder, n, nMaxHP));
        for (int32_t n = (nPlay + kDumpEvery - 1) / kDumpEvery * kDumpEvery; n <= nPlay + nFrames; n += kDumpEvery) {
            const Frame f = Dump("lesson_" + std::to_string(n) + ".bmp");
            EXPECT_EQ(f.pixels.size(), 640u * 480u) << n;
            if (f.pixels.size() != 640u * 480u) break;
            int32_t nHP = -1;
            for (int32_t k = 0; k <= nMaxHP && nHP < 0; ++k)
                if (StatusBarMismatches(f, bars[size_t(k)]) == 0) nHP = k;
            seen.push_back({n - nPlay, nHP, StartBanner(f) > 50});
        }
        return seen;
    }
    // The last dumped frame of the last run.
    Frame LastDump() const { return Dump("lesson.bmp"); }
};

// Keys held from a frame of play for some frames, as input-script lines (play begins at nPlay).
std::string Hold(int32_t nPlay, int32_t nFrom, const char* lpKey, int32_t nFrames)
{
    return std::to_string(nPlay + nFrom) + " down " + lpKey + "\n" + std::to_string(nPlay + nFrom + nFrames) + " up " +
           lpKey + "\n";
}

int32_t MaxHP(const cEdStage& stage)
{
    const int32_t hero = stage.FindHero();
    return hero < 0 ? 0 : stage.m_vChara[size_t(hero)].m_nMaxHP;
}

// The stage with nothing in the hero's way but its ground and its spikes: no enemy and no item; the
// hero placed in column nHero of his row, and a key that clears the stage in column nGoal of it
// (none when nGoal is negative).
void ClearTheWay(cEdStage& stage, int32_t nHero, int32_t nGoal)
{
    std::erase_if(stage.m_vChara, [](const cEdChara& c) { return c.m_nController != 0 && c.m_nGraphicKind == 1; });
    stage.m_vItem.clear();
    cEdChara& hero = stage.m_vChara[size_t(stage.FindHero())];
    hero.m_nX = int16_t(nHero);
    if (nGoal < 0) return;
    cEdItem key;
    key.SetDefaults();
    key.m_nGraphicKind = 2;
    key.m_nGraphicIndex = ItemKey;
    key.m_nX = int16_t(nGoal);
    key.m_nY = hero.m_nY;
    AddDemoItemCommands(key, DemoGoal::Clear);
    stage.m_vItem.push_back(key);
}

// ---- spikes ----

// The castle's first spikes, met with a full HP bar: the hero who walks into their pit and jumps
// out loses a point or two of HP, not his life, and goes on with the rest; the hero who stays in the
// pit loses a point at a time and his life only with the last.
TEST_F(DemoLessonsRun, SpikesTakeTheHerosHPAPointAtATimeAndNotHisLifeAtATouch)
{
    cEdStage stage = LoadStage(kCastle.lpStageFile);
    const int32_t nMaxHP = MaxHP(stage);
    ASSERT_GT(nMaxHP, 3);
    ClearTheWay(stage, stage.m_vChara[size_t(stage.FindHero())].m_nX, -1);
    const std::string file = "data\\stg4\\Spikes.stg4_000";
    ASSERT_NO_FATAL_FAILURE(SaveStage(stage, file));
    const int32_t nPlay = kDirectBanners + kBannerFrames;

    // He walks on into the pit, and some half a second after falling in jumps out on its far side
    // and walks on a little.
    {
        SCOPED_TRACE("jumping out");
        const std::vector<Seen> seen =
            Play(file, 1, Hold(nPlay, 10, "RIGHT", 240) + Hold(nPlay, 140, "Z", 30), 360, nMaxHP);
        ASSERT_FALSE(seen.empty());
        int32_t nLowest = nMaxHP, nAfter = -1;
        for (const Seen& s : seen) {
            SCOPED_TRACE(s.nFrame);
            EXPECT_FALSE(s.bLifeLost);
            ASSERT_GE(s.nHP, 0);
            nLowest = std::min(nLowest, s.nHP);
            // Out of the pit, nothing hurts him any more.
            if (s.nFrame >= 200) {
                if (nAfter < 0) nAfter = s.nHP;
                EXPECT_EQ(s.nHP, nAfter);
            }
        }
        EXPECT_EQ(seen.front().nHP, nMaxHP);
        EXPECT_LT(nLowest, nMaxHP);
        EXPECT_GE(nLowest, nMaxHP - 3);
    }

    // He walks into the pit and stays there, pressed against its far side.
    {
        SCOPED_TRACE("staying");
        const std::vector<Seen> seen = Play(file, 1, Hold(nPlay, 10, "RIGHT", 150), 520, nMaxHP);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front().nHP, nMaxHP);
        int32_t nPrevious = nMaxHP, nLowest = nMaxHP;
        bool bLost = false;
        for (const Seen& s : seen) {
            SCOPED_TRACE(s.nFrame);
            if (s.bLifeLost) {
                bLost = true;
                break;
            }
            ASSERT_GE(s.nHP, 0);
            // A point at a time, never more.
            EXPECT_LE(s.nHP, nPrevious);
            EXPECT_GE(s.nHP, nPrevious - 1);
            nPrevious = s.nHP;
            nLowest = std::min(nLowest, s.nHP);
        }
        EXPECT_TRUE(bLost);
        EXPECT_LE(nLowest, 1) << "the life was lost with HP left";
    }
}

// ---- pits ----

// A gap in the ground the hero walks on, which he jumps (a river crossed on a moving cloud is not
// jumped): its first column and width, and whether it hurts (spikes stand in it, or nothing under
// it holds him up).
struct Gap {
    int32_t x = 0, w = 0;
    bool bHurts = false;
};

std::vector<Gap> JumpedGaps(const cEdStage& stage)
{
    const cEdChara& hero = stage.m_vChara[size_t(stage.FindHero())];
    const int32_t nGround = hero.m_nY + 1;
    const auto solid = [&](int32_t x, int32_t y) {
        return std::any_of(stage.m_vBlock.begin(), stage.m_vBlock.end(),
                           [&](const cEdBlock& b) { return b.m_nX == x && b.m_nY == y && b.m_nHit == 1; });
    };
    const auto drawnBlock = [&](int32_t x, int32_t y, int16_t nGraphic) {
        return std::any_of(stage.m_vChara.begin(), stage.m_vChara.end(), [&](const cEdChara& c) {
            return c.m_nController != 0 && c.m_nGraphicKind == 0 && c.m_nGraphicIndex == nGraphic && c.m_nX == x &&
                   c.m_nY == y;
        });
    };
    std::vector<Gap> gaps;
    for (int32_t x = hero.m_nX + 1; x < stage.m_nWidth;) {
        if (solid(x, nGround)) {
            ++x;
            continue;
        }
        Gap gap{x, 0, false};
        bool bCloud = false;
        for (; x < stage.m_nWidth && !solid(x, nGround); ++x) {
            ++gap.w;
            gap.bHurts = gap.bHurts || drawnBlock(x, nGround, BlockSpikes) || !solid(x, nGround + 1);
            bCloud = bCloud || drawnBlock(x, nGround, BlockCloud);
        }
        if (!bCloud) gaps.push_back(gap);
    }
    return gaps;
}

const std::vector<const Route*> kEveryStage = {&kMeadow,     &kRiversidePart1, &kRiversidePart2, &kCastle,
                                               &kSlimeField, &kBatValley,      &kCastleChallenge};

class PitRun : public DemoLessonsRun, public ::testing::WithParamInterface<const Route*> {};

// Where the stage has pits: a sign before the first says how they are jumped, the arrow held and
// then Z held, and stands within a screen of it; the first pit that hurts is a block wide; and the
// hero who walks up to it holding the arrow and holds Z as he comes within two blocks of its edge,
// within a block and a quarter, within half a block or at the edge, clears it unhurt and walks on to
// a key on the ground beyond it, as far on as twelve blocks (past where the longest of those jumps
// and a ledge it may land him on let him down).
TEST_P(PitRun, TheFirstPitIsClearedByAJumpMadeAsItsSignSays)
{
    const Route& route = *GetParam();
    cEdStage stage = LoadStage(route.lpStageFile);
    const std::vector<Gap> gaps = JumpedGaps(stage);
    if (gaps.empty()) return;
    const int32_t hero = stage.FindHero();
    int32_t nSigns = 0;
    for (const cEdFlow& flow : stage.m_vChara[size_t(hero)].m_vFlow)
        for (const cEdCommand& cmd : flow.m_vCommand) {
            if (cmd.m_nFamily != 0 || cmd.m_nKind != 19 || cmd.m_vParam.at(0) != 8) continue;
            const std::string& text = cmd.m_strText;
            if (text.find("hold the arrow") == std::string::npos || text.find("hold Z") == std::string::npos) continue;
            ++nSigns;
            EXPECT_LE(cmd.m_vParam[1], gaps.front().x);
            EXPECT_LT(gaps.front().x - cmd.m_vParam[1], 20);
        }
    EXPECT_EQ(nSigns, 1) << "a sign before the first pit";
    const auto pit = std::find_if(gaps.begin(), gaps.end(), [](const Gap& g) { return g.bHurts; });
    ASSERT_NE(pit, gaps.end());
    EXPECT_EQ(pit->w, 1);

    // The way cleared: the hero four blocks before the pit, and the key on the farthest cell of
    // ground with room over it that he walks on to within twelve blocks beyond the pit.
    const int32_t nMaxHP = MaxHP(stage);
    const int32_t nGround = stage.m_vChara[size_t(hero)].m_nY + 1;
    const auto open = [&](int32_t x) {
        const auto at = [&](int32_t y) {
            return std::find_if(stage.m_vBlock.begin(), stage.m_vBlock.end(),
                                [&](const cEdBlock& b) { return b.m_nX == x && b.m_nY == y; });
        };
        const auto ground = at(nGround);
        return ground != stage.m_vBlock.end() && ground->m_nHit == 1 && at(nGround - 1) == stage.m_vBlock.end();
    };
    int32_t nGoal = pit->x + pit->w;
    while (nGoal + 1 < stage.m_nWidth && nGoal + 1 <= pit->x + pit->w + 12 && open(nGoal + 1)) ++nGoal;
    ASSERT_GE(nGoal - (pit->x + pit->w), 6);
    ClearTheWay(stage, pit->x - 4, nGoal);
    const std::string file = "data\\stg4\\Pit.stg4_000";
    ASSERT_NO_FATAL_FAILURE(SaveStage(stage, file));
    // The front of his box, as wide as the stage's setting and centred in his cell, starts four
    // blocks from the pit's edge less the cell's part before it; he walks 2.5 pixels a frame.
    const int32_t nFront = 4 * 32 - (16 + stage.m_nHeroHitWidth0 / 2);
    const int32_t nPlay = kDirectBanners + route.nBanners * kBannerFrames;
    for (const int32_t nDistance : {64, 40, 16, 0}) {
        SCOPED_TRACE(nDistance);
        const int32_t nZ = 10 + (nFront - nDistance) * 2 / 5;
        const std::vector<Seen> seen =
            Play(file, route.nBanners, Hold(nPlay, 10, "RIGHT", 300) + Hold(nPlay, nZ, "Z", 30), 340, nMaxHP);
        for (const Seen& s : seen) {
            SCOPED_TRACE(s.nFrame);
            EXPECT_FALSE(s.bLifeLost);
            EXPECT_EQ(s.nHP, nMaxHP);
        }
        EXPECT_GT(ResultsPanel(LastDump()), 10000) << "the key beyond the pit is not taken";
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, PitRun, ::testing::ValuesIn(kEveryStage),
                         [](const ::testing::TestParamInfo<const Route*>& info) { return info.param->lpName; });

// ---- robots ----

// Pixels of the status bar's counts (what its icons and HP gauge leave) that differ between two
// frames: on a stage where nothing else scores, a defeated enemy changes the stage's score.
int CountsChanged(const Frame& a, const Frame& b, const ExpectedStatusBar& bar)
{
    int n = 0;
    for (size_t at = 0; at < bar.pixels.size(); ++at)
        if (!bar.checked[at] && a.pixels[at] != b.pixels[at]) ++n;
    return n;
}

// A robot fourteen blocks before the hero on open ground, and nothing else: walking up to it while
// pressing X every third of a second, as its sign says, destroys it before its fire has reached
// him; stopping some three hundred pixels off and shooting from there destroys it too, but only
// after it has hurt him.
TEST_F(DemoLessonsRun, ARobotWalkedUpToWhileShootingFallsWithoutHurtingTheHero)
{
    WriteStage("Robot", GroundStage("  P             r   "));
    const int32_t nMaxHP = MaxHP(LoadStage("data\\stg4\\Robot.stg4_000"));
    const int32_t nPlay = kDirectBanners + kBannerFrames;
    const ExpectedStatusBar bar = ComposeStatusBar(m_Folder, nMaxHP, nMaxHP);
    const struct {
        const char* lpWay;
        int32_t nWalk, nFirstShot;
        bool bUnhurt;
    } kWays[] = {{"walking up while shooting", 390, 10, true}, {"shooting from afar", 60, 75, false}};
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.lpWay);
        std::string input = Hold(nPlay, 10, "RIGHT", way.nWalk);
        for (int32_t n = way.nFirstShot; n < 400; n += 20) input += Press(nPlay + n, "X");
        const std::vector<Seen> seen = Play("data\\stg4\\Robot.stg4_000", 1, input, 400, nMaxHP);
        ASSERT_FALSE(seen.empty());
        for (const Seen& s : seen) {
            SCOPED_TRACE(s.nFrame);
            EXPECT_FALSE(s.bLifeLost);
            EXPECT_GT(s.nHP, 0);
        }
        const Frame first = Dump("lesson_" + std::to_string(seen.front().nFrame + nPlay) + ".bmp");
        EXPECT_GT(CountsChanged(first, LastDump(), bar), 20) << "the robot still stands";
        EXPECT_EQ(seen.back().nHP == nMaxHP, way.bUnhurt) << seen.back().nHP;
    }
}

}  // namespace
