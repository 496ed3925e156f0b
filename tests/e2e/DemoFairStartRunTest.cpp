// The demo is fair to a newcomer from its first frame of play: in every stage and challenge, a hero
// who stands still after START, reading the screen, is left unhurt for five seconds of play; each
// stage that has robots says how they are beaten on a sign of its first screen; every window
// of the first screen, sign or greeting, stands whole on it, its text clear of its frame, on both
// back ends, and over none of the blocks, the items and the hero; the greeting stays off them for
// its whole time as the hero walks or jumps from the start; and no window stands where the player
// draws its banners or the results while it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/Text.h"
#include "data/EdStage.h"
#include "data/EdSystem.h"
#include "data/ProjectPaths.h"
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

// Those that greet the hero.
const std::vector<const Route*> kGreetingStages = {&kRiversidePart1, &kCastle, &kSlimeField, &kBatValley,
                                                   &kCastleChallenge};

// The hero's greeting: the message of his flows that stands at no place of the stage.
cEdCommand* GreetingOf(cEdStage& stage)
{
    const int32_t hero = stage.FindHero();
    if (hero < 0) return nullptr;
    for (cEdFlow& flow : stage.m_vChara[size_t(hero)].m_vFlow)
        for (cEdCommand& cmd : flow.m_vCommand)
            if (cmd.m_nFamily == 0 && cmd.m_nKind == 19 && cmd.m_vParam.size() > 15 && cmd.m_vParam[15] == 0 &&
                cmd.m_vParam[0] != 8)
                return &cmd;
    return nullptr;
}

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

// The windows of the hero's messages at the stage's start, as the font, which gives every letter
// and every line a cell of 16 x 16, lays them out: those that stand on its first screen, whose
// view begins at the stage's top left corner: each sign at its place of the stage (plus its
// offsets) when that place is on the screen, and the greeting above the hero, centred on his cell
// (plus its offsets); and every sign, wherever it stands, and the greeting, each on its own.
struct StartWindows {
    std::vector<Window> onFirstScreen;
    std::vector<Window> signs;
    std::vector<Window> greetings;
};

StartWindows WindowsAtTheStart(const cEdStage& stage)
{
    StartWindows windows;
    const int32_t hero = stage.FindHero();
    if (hero < 0) return windows;
    const cEdChara& h = stage.m_vChara[size_t(hero)];
    for (const cEdFlow& flow : h.m_vFlow)
        for (const cEdCommand& cmd : flow.m_vCommand) {
            if (cmd.m_nFamily != 0 || cmd.m_nKind != 19 || cmd.m_vParam.size() < 15 || cmd.m_vParam[14] == 0) continue;
            Window win;
            win.text = cmd.m_strText;
            size_t longest = 0, line = 0;
            for (const char c : win.text) {
                line = c == '\n' ? 0 : line + 1;
                longest = std::max(longest, line);
            }
            win.w = int32_t(longest) * 16 + 2;
            win.h = (int32_t(std::count(win.text.begin(), win.text.end(), '\n')) + 1) * 16 + 2;
            const int32_t nMode = cmd.m_vParam[0];
            if (nMode == 8) {
                win.x = cmd.m_vParam[1] * 32 + cmd.m_vParam[3];
                win.y = cmd.m_vParam[2] * 32 + cmd.m_vParam[4];
                windows.signs.push_back(win);
                if (win.x < 640 && win.y < 480) windows.onFirstScreen.push_back(win);
            } else if (nMode == 4) {
                win.x = h.m_nX * 32 + 16 - win.w / 2 + cmd.m_vParam[3];
                win.y = h.m_nY * 32 - win.h + cmd.m_vParam[4];
                windows.greetings.push_back(win);
                windows.onFirstScreen.push_back(win);
            } else {
                ADD_FAILURE() << "a message at the stage's start in position mode " << nMode << ": " << win.text;
            }
        }
    return windows;
}

// Two rectangles share a pixel.
bool Overlap(const Window& a, const Window& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// How far the hero's feet rise in a held jump: four blocks and a third.
constexpr int32_t kHeldJumpRise = 139;

// Every window on a stage's first screen, the signs and the greeting, stands whole on it: its four
// frame lines are drawn, with a pixel or more of the stage between them and the screen's edges
// (the status bar's at the top) and no other window over any of it; no sign is wider than the
// screen, and none stands where it would hide the hero at the top of a held jump from the ground
// he starts on; no sign, wherever it stands, is over a block or an item, and the greeting is over
// none of them nor over the hero. Its text, the tails of j, p and g too, keeps most of a letter's
// cell free from each of the frame's four lines, on both back ends.
TEST_F(DemoFairStartRun, EveryWindowOnAStagesFirstScreenStandsWholeWithItsTextOffItsFrame)
{
    // The stages are every stage file, those of the story's places and of the challenges, which
    // are the files free play offers; the greeted among them are those walked along below.
    std::vector<std::string> files, greeted, every, expected;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder + "/data/stg4")) {
        files.push_back("data\\stg4\\" + entry.path().filename().string());
        cEdStage stage = LoadStage(files.back().c_str());
        if (GreetingOf(stage) != nullptr) greeted.push_back(files.back());
    }
    for (const Route* lpRoute : kEveryStage) every.push_back(lpRoute->lpStageFile);
    for (const Route* lpRoute : kGreetingStages) expected.push_back(lpRoute->lpStageFile);
    for (std::vector<std::string>* lpList : {&files, &greeted, &every, &expected})
        std::sort(lpList->begin(), lpList->end());
    EXPECT_EQ(files, every);
    EXPECT_EQ(greeted, expected);

    int32_t nWindows = 0;
    for (const Route* lpRoute : kEveryStage) {
        SCOPED_TRACE(lpRoute->lpStageFile);
        const cEdStage stage = LoadStage(lpRoute->lpStageFile);
        const int32_t hero = stage.FindHero();
        ASSERT_GE(hero, 0);
        const int32_t nHighestHead = stage.m_vChara[size_t(hero)].m_nY * 32 - kHeldJumpRise;
        const StartWindows windows = WindowsAtTheStart(stage);
        for (const Window& sign : windows.signs) {
            SCOPED_TRACE(sign.text);
            EXPECT_LE(sign.w, 638);
            EXPECT_LE(sign.y + sign.h, nHighestHead);
        }
        // Nothing of the stage that the hero plays with stands under a window: no block or item
        // under a sign wherever it stands, and no block, item or the hero himself under the
        // greeting where it opens over him.
        std::vector<Window> placed = windows.signs;
        placed.insert(placed.end(), windows.greetings.begin(), windows.greetings.end());
        const Window heroCell{"the hero", stage.m_vChara[size_t(hero)].m_nX * 32, stage.m_vChara[size_t(hero)].m_nY * 32,
                              32, 32};
        for (const Window& win : placed) {
            SCOPED_TRACE(win.text);
            const auto cell = [](int32_t x, int32_t y) { return Window{"", x * 32, y * 32, 32, 32}; };
            for (const cEdBlock& b : stage.m_vBlock)
                EXPECT_FALSE(Overlap(win, cell(b.m_nX, b.m_nY))) << "a block at " << b.m_nX << "," << b.m_nY;
            for (const cEdItem& i : stage.m_vItem)
                EXPECT_FALSE(Overlap(win, cell(i.m_nX, i.m_nY))) << "an item at " << i.m_nX << "," << i.m_nY;
            EXPECT_FALSE(Overlap(win, heroCell));
        }
        for (const Window& win : windows.onFirstScreen) {
            SCOPED_TRACE(win.text);
            EXPECT_GE(win.x, 1);
            EXPECT_GE(win.y, 21);
            EXPECT_LE(win.x + win.w, 639);
            EXPECT_LE(win.y + win.h, 479);
        }
        for (size_t i = 0; i < windows.onFirstScreen.size(); ++i)
            for (size_t j = i + 1; j < windows.onFirstScreen.size(); ++j) {
                const Window& a = windows.onFirstScreen[i];
                const Window& b = windows.onFirstScreen[j];
                EXPECT_FALSE(Overlap(a, b)) << a.text << " and " << b.text << " overlap";
            }
        for (const int direct3d : {1, 0}) {
            SCOPED_TRACE(direct3d ? "Direct3D" : "DirectDraw");
            SetDisplay(direct3d, 32);
            Frame f;
            ASSERT_NO_FATAL_FAILURE(FirstScreen(*lpRoute, f));
            for (const Window& win : windows.onFirstScreen) {
                SCOPED_TRACE(win.text);
                EXPECT_EQ(FrameMisses(f, win), 0);
                const TextRoom room = RoomAroundText(f, win);
                EXPECT_GE(room.left, 12);
                EXPECT_GE(room.right, 12);
                EXPECT_GE(room.top, 12);
                EXPECT_GE(room.bottom, 12);
                nWindows += direct3d;
            }
        }
    }
    // The meadow's first three signs; the greetings of the riverside path's first part, the castle
    // and the three challenges; the cloud's two signs; the robots' and the pits' signs of the castle
    // and of two challenges, and the pits' of the riverside path's first part.
    EXPECT_EQ(nWindows, 17);
}

// ---- the greeting along the way ----

// The rectangle around the pixels in which two frames differ; w is 0 where none does.
Window Difference(const Frame& a, const Frame& b)
{
    int32_t x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x) {
            const size_t at = size_t(y) * size_t(a.width) + size_t(x);
            if (a.pixels[at] == b.pixels[at]) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    if (x1 < 0) return Window{};
    return Window{"", x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Ways from a stage's start: a walk, the arrow held from the first frame of play, or a run-up
// jump, Z held for a high jump after some steps, the arrow held on.
constexpr int32_t kRunUp = 24, kHighJump = 16;

struct WayFromTheStart {
    const Route* lpStage;
    const char* lpWay;
    int32_t nJumpAfter;   // frames of play before Z goes down; -1: none
};

std::vector<WayFromTheStart> WaysFromTheStart()
{
    std::vector<WayFromTheStart> ways;
    for (const Route* lpStage : kGreetingStages) {
        ways.push_back({lpStage, "Walk", -1});
        ways.push_back({lpStage, "RunUpJump", kRunUp});
    }
    return ways;
}

class GreetingAlongTheWayRun : public DemoFairStartRun, public ::testing::WithParamInterface<WayFromTheStart> {};

// The greeting, for its whole time, never stands over a block, an item or the hero, wherever the
// hero goes from the start: every frame from the stage's start to the greeting's end is played
// twice with the same keys, once with the greeting and once with it showing nothing, in pictures
// that draw the blocks, the items and the hero each in a colour of its own. The two runs play
// alike; where their frames differ is the greeting's window (whole, as its text lays it out), and
// the frame without it shows none of those colours there.
TEST_P(GreetingAlongTheWayRun, TheGreetingNeverStandsOverABlockAnItemOrTheHero)
{
    const WayFromTheStart& way = GetParam();
    const Route& route = *way.lpStage;
    cEdStage stage = LoadStage(route.lpStageFile);
    const std::vector<Window> greetings = WindowsAtTheStart(stage).greetings;
    ASSERT_EQ(greetings.size(), 1u);
    const Window& greeting = greetings[0];
    cEdCommand* lpGreeting = GreetingOf(stage);
    ASSERT_NE(lpGreeting, nullptr);

    struct Kind {
        const char* lpWhat;
        uint32_t mark;
        int64_t nSeen = 0;   // its pixels in the frames looked at
        // The frames that show it under the greeting, and the first of them with its pixels there.
        int32_t nFrames = 0, nFirst = -1, nPixels = 0;
    };
    Kind kinds[3] = {{"a block", kBlockMark}, {"an item", kItemMark}, {"the hero", kHeroMark}};
    for (int32_t i = 0; i < 256; ++i)
        for (const Kind& kind : kinds) ASSERT_NE(DemoRgb(uint8_t(i)), kind.mark) << i;
    ASSERT_NO_FATAL_FAILURE(PaintOver(m_Folder + "/bmp/Block.bmp", kBlockMark, {{0, 480}}));
    ASSERT_NO_FATAL_FAILURE(PaintOver(m_Folder + "/bmp/Item.bmp", kItemMark, {{0, 480}}));
    // The hero's rows of the character sheet: the empty graphic's and his, and the second player's.
    ASSERT_NO_FATAL_FAILURE(PaintOver(m_Folder + "/bmp/Character1.bmp", kHeroMark, {{0, 64}, {288, 320}}));

    const int32_t nPlay = PlayStart(route);
    const int32_t nEnd = nPlay + lpGreeting->m_vParam[7] * 6 + 10;
    std::string input = std::to_string(nPlay) + " down RIGHT\n";
    if (way.nJumpAfter >= 0)
        input += std::to_string(nPlay + way.nJumpAfter) + " down Z\n" +
                 std::to_string(nPlay + way.nJumpAfter + kHighJump) + " up Z\n";
    const auto play = [&](const std::string& stem) {
        const PlayerResult result = RunWithInput(nEnd, input, stem + ".bmp",
                                                 {"--dump-every=1", "--frame-log=" + stem + ".txt", route.lpStageFile});
        ASSERT_FALSE(result.timedOut);
        ASSERT_EQ(result.exitCode, 0) << result.errorText;
    };
    ASSERT_NO_FATAL_FAILURE(play("with"));
    lpGreeting->m_strText.clear();
    ASSERT_TRUE(InFolder(m_Folder, [&] { return stage.SaveToFile(route.lpStageFile) != 0; }));
    ASSERT_NO_FATAL_FAILURE(play("without"));
    const std::vector<std::pair<uint64_t, uint32_t>> frames = ReadFrameLog(m_Folder + "/with.txt");
    const std::vector<uint64_t> picturesWith = ReadFrameHashes(m_Folder + "/with.txt");
    const std::vector<uint64_t> picturesWithout = ReadFrameHashes(m_Folder + "/without.txt");
    std::vector<uint64_t> statesWith = ReadPlayStateHashes(m_Folder + "/with.txt");
    std::vector<uint64_t> statesWithout = ReadPlayStateHashes(m_Folder + "/without.txt");
    ASSERT_GE(frames.size(), size_t(nEnd));
    ASSERT_GE(picturesWithout.size(), size_t(nEnd));
    ASSERT_GE(statesWithout.size(), size_t(nEnd));
    statesWith.resize(size_t(nEnd));
    statesWithout.resize(size_t(nEnd));
    EXPECT_EQ(statesWith, statesWithout);

    // A frame whose pictures are the same in both runs shows no greeting and is not read, but
    // every half second, to see the three colours drawn.
    int32_t nShown = 0, nNotWhole = 0, nFirstNotWhole = -1;
    for (size_t i = 0; i < size_t(nEnd); ++i) {
        const int32_t n = int32_t(frames[i].first);
        const std::string with = "with_" + std::to_string(n) + ".bmp";
        const std::string without = "without_" + std::to_string(n) + ".bmp";
        const bool bSame = picturesWith[i] == picturesWithout[i];
        const bool bLooked = n >= kDirectBanners && (!bSame || n % 30 == 0);
        const Frame a = bLooked && !bSame ? Dump(with) : Frame{};
        const Frame b = bLooked ? Dump(without) : Frame{};
        std::filesystem::remove(m_Folder + "/" + with);
        std::filesystem::remove(m_Folder + "/" + without);
        if (!bLooked) continue;
        ASSERT_EQ(b.pixels.size(), 640u * 480u) << n;
        for (Kind& kind : kinds)
            kind.nSeen += CountPixels(b, 0, 0, 640, 480, [&](uint32_t p) { return p == kind.mark; });
        if (bSame) continue;
        ASSERT_EQ(a.pixels.size(), 640u * 480u) << n;
        const Window win = Difference(a, b);
        if (win.w == 0) continue;
        ++nShown;
        if ((win.w != greeting.w || win.h != greeting.h) && nNotWhole++ == 0) nFirstNotWhole = n;
        for (Kind& kind : kinds) {
            const int nPixels =
                CountPixels(b, win.x, win.y, win.x + win.w, win.y + win.h, [&](uint32_t p) { return p == kind.mark; });
            if (nPixels > 0 && kind.nFrames++ == 0) {
                kind.nFirst = n;
                kind.nPixels = nPixels;
            }
        }
    }
    EXPECT_GT(nShown, 0);
    EXPECT_EQ(nNotWhole, 0) << "first at frame " << nFirstNotWhole;
    for (const Kind& kind : kinds) {
        EXPECT_GT(kind.nSeen, 0) << kind.lpWhat << " is never drawn in its colour";
        char seconds[16];
        std::snprintf(seconds, sizeof seconds, "%.2f", double(kind.nFirst - nPlay) / 60);
        EXPECT_EQ(kind.nFrames, 0) << "the greeting stands over " << kind.lpWhat << " in " << kind.nFrames << " of the "
                                   << nShown << " frames that show it, first at frame " << kind.nFirst << " ("
                                   << seconds << " s after START, " << kind.nPixels << " pixels)";
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, GreetingAlongTheWayRun, ::testing::ValuesIn(WaysFromTheStart()),
                         [](const ::testing::TestParamInfo<WayFromTheStart>& info) {
                             return std::string(info.param.lpStage->lpName) + "_" + info.param.lpWay;
                         });

// What the player draws over a stage at its start and at its clear, where the screen puts it: at
// the start, START, the replay's banner, a part's banner and its number, and GAME OVER for the
// last life lost there; at the clear, CLEAR over the whole width it slides in over, the results'
// panel, laid out for the kinds of result the stage lists, values of the most digits a count can
// have and the frame's line around it, and under it, at the screen's foot, the hint for the
// ranking.
std::vector<Window> DrawnAtTheStart(const cEdStage& stage, int32_t nPart)
{
    std::vector<Window> drawn = {{"the replay's banner", 256, 224, 128, 32}};
    if (stage.m_bStartBanner != 0) drawn.push_back({"START", 280, 224, 80, 32});
    if (stage.m_bWaitBanner != 0) drawn.push_back({"GAME OVER", 248, 224, 144, 32});
    if (stage.m_bStageNoBanner != 0) {
        drawn.push_back({"the part's banner", 256, 224, 128, 32});
        drawn.push_back({"the part's number", 384, 224, 32 * int32_t(std::to_string(nPart).size()), 32});
    }
    return drawn;
}

std::vector<Window> DrawnAtTheClear(const cEdStage& stage, const cEdSystem& system)
{
    constexpr int32_t kMostDigits = 10, kSlide = 96;
    std::vector<Window> drawn;
    if (stage.m_bClearBanner != 0) drawn.push_back({"CLEAR", 256 - kSlide, 192, 128 + 2 * kSlide, 32});
    int32_t nShown = 0, nLabel = 0;
    for (size_t k = 0; k < 5 && k < stage.m_vResultKind.size(); ++k)
        if (stage.m_vResultKind[k] != 0) {
            ++nShown;
            nLabel = std::max(nLabel, CountChars(system.m_vText.at(5 + k).c_str()));
        }
    if (nShown > 0) drawn.push_back({"the results", 336 - 1, 224 - 1, (kMostDigits + nLabel + 3) * 16 + 2, 16 * nShown + 2});
    const int32_t nHint = CountChars(system.m_vText.at(27).c_str());
    drawn.push_back({"the ranking's hint", 320 - 8 * nHint, 456, 16 * nHint, 16});
    return drawn;
}

// Where the view's edge stands on one axis when the hero's cell begins at nAt: his cell in the
// middle of the screen, the view held inside the stage's scroll limits.
int32_t ViewEdge(int32_t nAt, int32_t nMin, int32_t nMax, int32_t nScreen)
{
    const int32_t nEdge = nAt + 16 - nScreen / 2;
    if (nEdge < nMin) return nMin;
    if (nEdge + nScreen >= nMax) return std::max(nMin, nMax - nScreen);
    return nEdge;
}

// A window of the demo never stands where the player draws over the stage while it stands: the
// signs and the greeting on the first screen keep out from under START and the other banners of
// the stage's start, the signs that stand on the screen of the clear (the hero at its key, a
// block to either side) out from under CLEAR, the results and the ranking's hint; and the words
// an item shows in a window stand alone, the game stopped until Z, before the item clears the
// stage.
TEST_F(DemoFairStartRun, NoWindowStandsWhereTheBannersOrTheResultsAreDrawn)
{
    cEdSystem system;
    ASSERT_TRUE(InFolder(m_Folder, [&] { return system.LoadFromFile(ProjectPathTable[35]) != 0; }));
    int32_t nClears = 0, nItemWords = 0;
    for (const Route* lpRoute : kEveryStage) {
        SCOPED_TRACE(lpRoute->lpStageFile);
        const cEdStage stage = LoadStage(lpRoute->lpStageFile);
        const int32_t hero = stage.FindHero();
        ASSERT_GE(hero, 0);
        const cEdChara& h = stage.m_vChara[size_t(hero)];
        const int32_t nMinX = stage.m_bScrollLimitLeft != 0 ? stage.m_nScrollLimitLeft * 32 : 0;
        const int32_t nMaxX = stage.m_bScrollLimitRight != 0 ? (stage.m_nScrollLimitRight + 1) * 32 : stage.m_nWidth * 32;
        const int32_t nMinY = stage.m_bScrollLimitTop != 0 ? stage.m_nScrollLimitTop * 32 : 0;
        const int32_t nMaxY = stage.m_bScrollLimitBottom != 0 ? (stage.m_nScrollLimitBottom + 1) * 32 : stage.m_nHeight * 32;
        // The first screen is the one WindowsAtTheStart lays out, from the stage's top left corner.
        ASSERT_EQ(ViewEdge(h.m_nX * 32, nMinX, nMaxX, 640), 0);
        ASSERT_EQ(ViewEdge(h.m_nY * 32, nMinY, nMaxY, 480), 0);
        const StartWindows windows = WindowsAtTheStart(stage);
        const std::string file = lpRoute->lpStageFile;
        const size_t nDash = file.rfind('-');
        const int32_t nPart = nDash == std::string::npos ? 1 : std::atoi(file.c_str() + nDash + 1);
        for (const Window& drawn : DrawnAtTheStart(stage, nPart))
            for (const Window& win : windows.onFirstScreen) EXPECT_FALSE(Overlap(win, drawn)) << win.text << " under " << drawn.text;

        for (const cEdItem& item : stage.m_vItem) {
            const auto clear = std::find_if(item.m_vCommand.begin(), item.m_vCommand.end(),
                                            [](const cEdCommand& c) { return c.m_nFamily == 1 && c.m_nKind == 2; });
            for (auto cmd = item.m_vCommand.begin(); cmd != item.m_vCommand.end(); ++cmd) {
                if (cmd->m_nFamily != 1 || cmd->m_nKind != 4 || cmd->m_vParam.size() < 15 || cmd->m_vParam[14] == 0) continue;
                ++nItemWords;
                SCOPED_TRACE(cmd->m_strText);
                EXPECT_EQ(cmd->m_vParam[6], 0) << "not gone at Z";
                EXPECT_NE(cmd->m_vParam[8], 0) << "the game goes on under the words";
                EXPECT_TRUE(cmd < clear) << "the stage is cleared before the words are shown";
            }
            if (clear == item.m_vCommand.end()) continue;
            ++nClears;
            // The views of a hero a block to the left of the key to a block to its right.
            const int32_t nLeft = ViewEdge(item.m_nX * 32 - 32, nMinX, nMaxX, 640);
            const int32_t nRight = ViewEdge(item.m_nX * 32 + 32, nMinX, nMaxX, 640);
            const int32_t nTop = ViewEdge(item.m_nY * 32 - 32, nMinY, nMaxY, 480);
            const int32_t nBottom = ViewEdge(item.m_nY * 32 + 32, nMinY, nMaxY, 480);
            for (Window drawn : DrawnAtTheClear(stage, system)) {
                drawn.x += nLeft;
                drawn.w += nRight - nLeft;
                drawn.y += nTop;
                drawn.h += nBottom - nTop;
                for (const Window& sign : windows.signs) EXPECT_FALSE(Overlap(sign, drawn)) << sign.text << " under " << drawn.text;
            }
        }
    }
    // A key in every stage; the castle's closing words.
    EXPECT_EQ(nClears, 7);
    EXPECT_EQ(nItemWords, 1);
}

// Each stage that has robots teaches them on a sign of its first screen (which the test above
// sees stand whole there), and the sign tells the way that beats them: walking up to a robot while
// shooting.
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
        const std::vector<Window> windows = WindowsAtTheStart(stage).onFirstScreen;
        const auto sign = std::find_if(windows.begin(), windows.end(),
                                       [](const Window& w) { return w.text.find("Robot") != std::string::npos; });
        ASSERT_NE(sign, windows.end()) << "no sign of the first screen names the robots";
        EXPECT_NE(sign->text.find("walk up"), std::string::npos) << sign->text;
        EXPECT_EQ(sign->text.find("afar"), std::string::npos) << sign->text;
    }
    // The castle, and the two challenges that have robots.
    EXPECT_EQ(nStagesWithRobots, 3);
}

}  // namespace
