// The demo as a newcomer plays it, on the real stages the generator writes and with the lives the
// project gives: each stage of the story and each challenge is cleared by a short script of
// ordinary key presses, which is the proof that a way through exists, and its results show at the
// screen's foot nothing but the stage's ground and, where it enters a ranking, the hint for it,
// readable there; at its clear, CLEAR and the results stand over none of its items, the blocks
// they stand on and its signs; and a story in which the hero loses lives on every stage goes from
// a new game over the world map through the three stages to the ending and back to the title, with
// the ranking entry and the auto-save of the slot on its way, and the ending leaves the slot as it
// was saved before the castle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/DemoRoutes.h"
#include "tests/e2e/DemoRun.h"

namespace {

// Times of an occurrence of a text in a file's bytes.
int Occurrences(const std::string& bytes, const std::string& text)
{
    int n = 0;
    for (size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) ++n;
    return n;
}

// ---- every stage and challenge, started as a newcomer starts it ----

// A story stage is played in free play: the title's fourth item, and the stage chosen in the file
// chooser; its first banner shows from frame 100. A challenge is chosen from the challenge list
// (the title's third item): its line, and its banner shows from frame 152. Both modes have lives
// that run out, so a route that goes wrong ends in a game over and never reaches its results. The
// results stand 50 frames after the clear, or 80 when the score earns an extra life first.
constexpr int32_t kFreePlayBanners = 100, kChallengeBanners = 152, kResultsShown = 90;

struct StageRoute {
    const Route* lpRoute;
    int32_t nChallenge;   // the stage's line in the challenge list, from 1; 0: a story stage
};

// Every stage of the story and every challenge.
const std::vector<StageRoute> kStageRoutes = {{&kMeadow, 0},     {&kRiversidePart1, 0}, {&kRiversidePart2, 0},
                                              {&kCastle, 0},     {&kSlimeField, 1},     {&kBatValley, 2},
                                              {&kCastleChallenge, 3}};

std::string StageRouteName(const ::testing::TestParamInfo<StageRoute>& info) { return info.param.lpRoute->lpName; }

class DemoRouteRun : public DemoProjectRun {
public:
    DemoRouteRun() : DemoProjectRun("route") {}
    // The keys that start the stage as a newcomer starts it and then play its route (the file
    // chooser's answer goes to dialogs.txt), and the frame on which its play begins.
    std::string StartAndPlay(const StageRoute& stage, int32_t* nPlay)
    {
        const Route& route = *stage.lpRoute;
        std::string input;
        WriteWholeFile(m_Folder + "/dialogs.txt", std::string("choose ") + route.lpStageFile + "\n");
        if (stage.nChallenge == 0) {
            input = kChooseFreePlay;
            *nPlay = kFreePlayBanners + route.nBanners * kBannerFrames;
        } else {
            input = Press(60, "DOWN") + Press(66, "DOWN") + Press(72, "Z");
            for (int32_t i = 1; i < stage.nChallenge; ++i) input += Press(100 + 6 * i, "DOWN");
            input += Press(130, "Z");
            *nPlay = kChallengeBanners + route.nBanners * kBannerFrames;
        }
        return input + RouteScript(route, *nPlay);
    }
};

class StageRouteRun : public DemoRouteRun, public ::testing::WithParamInterface<StageRoute> {};

TEST_P(StageRouteRun, AScriptOfOrdinaryKeysTakesTheKey)
{
    const Route& route = *GetParam().lpRoute;
    int32_t nPlay = 0;
    const std::string input = StartAndPlay(GetParam(), &nPlay);
    const PlayerResult result =
        RunWithInput(nPlay + route.nCleared + kResultsShown, input, "cleared.bmp", {"--dialogs=dialogs.txt"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    const Frame frame = Dump("cleared.bmp");
    ASSERT_EQ(frame.pixels.size(), 640u * 480u);
    EXPECT_GT(ResultsPanel(frame), 10000) << route.lpStageFile << " is not cleared";

    // The foot of the results shows the stage's lowest row of blocks (earth, water or stone, as the
    // block sheet draws them) and nothing else but, where the stage enters a ranking, the white
    // letters of the hint for it; a part whose next part is there to go on to enters none. Under
    // the letters the ground is dark enough to read them on: at most one pixel in ten of it is
    // lighter than middle grey.
    std::string next = route.lpStageFile;
    const size_t nPart = next.rfind("-1.");
    if (nPart != std::string::npos) next.replace(nPart, 3, "-2.");
    std::replace(next.begin(), next.end(), '\\', '/');
    const bool bRanks = nPart == std::string::npos || !std::filesystem::exists(m_Folder + "/" + next);
    const Sheet blocks(m_Folder, "bmp\\Block.bmp");
    std::set<uint32_t> ground;
    for (const int32_t nBlock : {BlockEarth, BlockStone, BlockWater})
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 64; ++x) ground.insert(blocks.Pixel(x, 32 * nBlock + y));
    const int32_t nHintHalf = 8 * int32_t(std::string(DemoRankingHint).size());
    int nLetters = 0, nStrays = 0, nUnder = 0, nLight = 0;
    for (int32_t y = kFootTop; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            const uint32_t p = frame.pixels[size_t(y) * 640 + size_t(x)];
            if (IsText(p)) {
                ++nLetters;
                continue;
            }
            if (ground.count(p) == 0) ++nStrays;
            if (y < kHintTop || y >= kHintBottom || x < 320 - nHintHalf || x >= 320 + nHintHalf) continue;
            ++nUnder;
            const uint32_t luma = (299 * (p >> 16) + 587 * ((p >> 8) & 0xFF) + 114 * (p & 0xFF)) / 1000;
            if (luma > 128) ++nLight;
        }
    EXPECT_EQ(nStrays, 0);
    if (bRanks) EXPECT_GT(nLetters, 200);
    else EXPECT_EQ(nLetters, 0);
    EXPECT_LE(nLight * 10, nUnder);
}

INSTANTIATE_TEST_SUITE_P(Demo, StageRouteRun, ::testing::ValuesIn(kStageRoutes), StageRouteName);

// ---- what CLEAR and the results stand over ----

// Makes a rectangle of a picture of the project transparent: nothing of it is drawn.
void EmptyRect(const std::string& file, int32_t x0, int32_t y0, int32_t w, int32_t h)
{
    PictureBytes p;
    ASSERT_NO_FATAL_FAILURE(ReadPicture(file, p));
    ASSERT_LE(x0 + w, p.width) << file;
    ASSERT_LE(y0 + h, p.height) << file;
    for (int32_t y = y0; y < y0 + h; ++y)
        for (int32_t x = x0; x < x0 + w; ++x) p.Entry(x, y) = 0;
    WriteWholeFile(file, p.bytes);
}

class ClearRouteRun : public DemoRouteRun, public ::testing::WithParamInterface<StageRoute> {};

// At the clear of every stage and challenge, CLEAR, as it slides in and where it stays, and the
// results (their panel, and the hint for the ranking) stand over no item, no block an item stands
// on and no sign: an item left on its shelf shows whole, and so does the shelf. The route is
// played twice with the same keys, in pictures that draw the items, the blocks under them and the
// windows each in a colour of its own, once as it is and once with CLEAR's picture empty and the
// stage listing no kind of result, so that neither CLEAR nor the results are drawn. The two runs
// play alike and show the same frames up to the clear; from there on every frame differs where
// CLEAR and the results stand, and there the frame without them shows none of the colours.
TEST_P(ClearRouteRun, CLEARAndTheResultsStandOverNoItemNoBlockAnItemStandsOnAndNoSign)
{
    const Route& route = *GetParam().lpRoute;
    struct Kind {
        const char* lpWhat;
        uint32_t mark;
        int64_t nSeen = 0;   // its pixels in the frames of play looked at
        // The frames of the results that stand over it, and the first of them with its pixels there.
        int32_t nFrames = 0, nFirst = -1, nPixels = 0;
    };
    Kind kinds[3] = {{"an item", kItemMark}, {"a block an item stands on", kBlockMark}, {"a sign", kWindowMark}};
    for (int32_t i = 0; i < 256; ++i)
        for (const Kind& kind : kinds) ASSERT_NE(DemoRgb(uint8_t(i)), kind.mark) << i;
    ASSERT_NO_FATAL_FAILURE(PaintOver(m_Folder + "/bmp/Item.bmp", kItemMark, {{0, 480}}));
    ASSERT_NO_FATAL_FAILURE(PaintOver(m_Folder + "/bmp/Window.bmp", kWindowMark, {{0, 480}}));
    // The blocks the items stand on, the cell under each item's, are drawn from the block sheet's
    // top row, which no block of the demo's stages is drawn from and which alone is painted: the
    // block keeps all else it is, so the play cannot tell.
    constexpr int16_t kShelfGraphic = 2 * 15;   // the sheet's third column, top row
    ASSERT_NO_FATAL_FAILURE(PaintOver(m_Folder + "/bmp/Block.bmp", kBlockMark, {{0, 32}}));
    cEdStage stage;
    ASSERT_TRUE(InFolder(m_Folder, [&] { return stage.LoadFromFile(route.lpStageFile) != 0; }));
    int32_t nShelves = 0;
    for (cEdBlock& block : stage.m_vBlock) {
        ASSERT_NE(block.m_nGraphicIndex % 15, 0) << "a block at " << block.m_nX << ", " << block.m_nY
                                                 << " is drawn from the sheet's top row";
        const bool bUnderAnItem = std::any_of(stage.m_vItem.begin(), stage.m_vItem.end(), [&](const cEdItem& item) {
            return item.m_nX == block.m_nX && item.m_nY + 1 == block.m_nY;
        });
        if (!bUnderAnItem) continue;
        block.m_nGraphicIndex = kShelfGraphic;
        ++nShelves;
    }
    ASSERT_GT(nShelves, 0) << route.lpStageFile << ": no item stands on a block";
    ASSERT_TRUE(InFolder(m_Folder, [&] { return stage.SaveToFile(route.lpStageFile) != 0; }));

    int32_t nPlay = 0;
    const std::string input = StartAndPlay(GetParam(), &nPlay);
    const int32_t nEnd = nPlay + route.nCleared + kResultsShown;
    const auto play = [&](const std::string& stem) {
        const PlayerResult result = RunWithInput(
            nEnd, input, stem + ".bmp", {"--dialogs=dialogs.txt", "--dump-every=1", "--frame-log=" + stem + ".txt"});
        ASSERT_FALSE(result.timedOut);
        ASSERT_EQ(result.exitCode, 0) << result.errorText;
    };
    ASSERT_NO_FATAL_FAILURE(play("with"));
    // Without them: the clear's banner is the cell at (0, 64) of the banners' picture.
    ASSERT_NO_FATAL_FAILURE(EmptyRect(m_Folder + "/bmp/Word.bmp", 0, 64, 128, 32));
    std::fill(stage.m_vResultKind.begin(), stage.m_vResultKind.end(), int8_t(0));
    ASSERT_TRUE(InFolder(m_Folder, [&] { return stage.SaveToFile(route.lpStageFile) != 0; }));
    ASSERT_NO_FATAL_FAILURE(play("without"));

    const std::vector<std::pair<uint64_t, uint32_t>> frames = ReadFrameLog(m_Folder + "/with.txt");
    const std::vector<uint64_t> picturesWith = ReadFrameHashes(m_Folder + "/with.txt");
    const std::vector<uint64_t> picturesWithout = ReadFrameHashes(m_Folder + "/without.txt");
    const std::vector<uint64_t> statesWith = ReadPlayStateHashes(m_Folder + "/with.txt");
    const std::vector<uint64_t> statesWithout = ReadPlayStateHashes(m_Folder + "/without.txt");
    ASSERT_GE(frames.size(), size_t(nEnd));
    ASSERT_GE(picturesWith.size(), size_t(nEnd));
    ASSERT_GE(picturesWithout.size(), size_t(nEnd));
    ASSERT_GE(statesWith.size(), size_t(nEnd));
    ASSERT_GE(statesWithout.size(), size_t(nEnd));
    size_t nApart = 0;
    while (nApart < size_t(nEnd) && statesWith[nApart] == statesWithout[nApart]) ++nApart;
    ASSERT_EQ(nApart, size_t(nEnd)) << "the runs play apart from frame "
                                    << frames[std::min(nApart, size_t(nEnd) - 1)].first;

    size_t nClear = 0;
    while (nClear < size_t(nEnd) && picturesWith[nClear] == picturesWithout[nClear]) ++nClear;
    ASSERT_LT(nClear, size_t(nEnd)) << route.lpStageFile << " is not cleared";
    ASSERT_GT(int32_t(frames[nClear].first), nPlay);
    int32_t nCovered = 0;
    for (size_t i = 0; i < size_t(nEnd); ++i) {
        const int32_t n = int32_t(frames[i].first);
        const std::string with = "with_" + std::to_string(n) + ".bmp";
        const std::string without = "without_" + std::to_string(n) + ".bmp";
        // Every half second of play, and its first frames, where the greeting stands, to see the
        // colours drawn; and every frame from the clear on.
        const bool bPlay = i < nClear && n >= nPlay && (n < nPlay + 10 || n % 30 == 0);
        const bool bResults = i >= nClear;
        const Frame a = bPlay || bResults ? Dump(with) : Frame{};
        const Frame b = bResults ? Dump(without) : Frame{};
        std::filesystem::remove(m_Folder + "/" + with);
        std::filesystem::remove(m_Folder + "/" + without);
        if (bPlay) {
            ASSERT_EQ(a.pixels.size(), 640u * 480u) << n;
            for (Kind& kind : kinds)
                kind.nSeen += CountPixels(a, 0, 0, 640, 480, [&](uint32_t p) { return p == kind.mark; });
        }
        if (!bResults) continue;
        ASSERT_NE(picturesWith[i], picturesWithout[i]) << "CLEAR and the results are gone at frame " << n;
        ASSERT_EQ(a.pixels.size(), 640u * 480u) << n;
        ASSERT_EQ(b.pixels.size(), 640u * 480u) << n;
        int32_t nDiffering = 0;
        int32_t nUnder[3] = {0, 0, 0};
        for (size_t at = 0; at < a.pixels.size(); ++at) {
            if (a.pixels[at] == b.pixels[at]) continue;
            ++nDiffering;
            for (int32_t k = 0; k < 3; ++k) nUnder[k] += b.pixels[at] == kinds[k].mark;
        }
        if (i == size_t(nEnd) - 1) nCovered = nDiffering;
        for (int32_t k = 0; k < 3; ++k)
            if (nUnder[k] > 0 && kinds[k].nFrames++ == 0) {
                kinds[k].nFirst = n;
                kinds[k].nPixels = nUnder[k];
            }
    }
    // By the last frame the results' panel has opened beside CLEAR: together they cover more than
    // ten thousand pixels.
    EXPECT_GT(nCovered, 10000) << "the results are not shown at the end";
    for (const Kind& kind : kinds) {
        EXPECT_GT(kind.nSeen, 0) << kind.lpWhat << " is never drawn in its colour";
        EXPECT_EQ(kind.nFrames, 0) << "CLEAR or the results stand over " << kind.lpWhat << " in " << kind.nFrames
                                   << " of the " << nEnd - int32_t(nClear) << " frames from the clear, first at frame "
                                   << kind.nFirst << " (" << kind.nPixels << " pixels)";
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, ClearRouteRun, ::testing::ValuesIn(kStageRoutes), StageRouteName);

// ---- the story ----

// An input script built along the story: each step adds its keys and says when the next begins.
class StoryScript {
public:
    void Press(int32_t nFrame, const char* lpKey) { m_Input += ::Press(nFrame, lpKey); }
    // The route played from frame nPlay.
    void Play(const Route& route, int32_t nPlay) { m_Input += RouteScript(route, nPlay); }
    // Play from nPlay, a life lost the way the steps go, whose retry prompt stands nPrompt frames
    // after nPlay: its first answer, "Retry", starts the stage again. Returns the frame play begins
    // again, after the stage's banners.
    int32_t LoseALife(const Route& route, const std::vector<RouteStep>& steps, int32_t nPlay, int32_t nPrompt)
    {
        m_Input += RouteScript(Route{"", "", steps, 0}, nPlay);
        const int32_t nRetry = nPlay + nPrompt + 20;
        Press(nRetry, "Z");
        return nRetry + 2 + route.nBanners * kBannerFrames;
    }
    const std::string& Input() const { return m_Input; }

private:
    std::string m_Input;
};

// The meadow's route without its jump over the water, into which the hero walks at its end.
std::vector<RouteStep> MeadowIntoTheWater()
{
    std::vector<RouteStep> steps;
    int32_t nCarry = 0;
    for (const RouteStep& step : kMeadow.steps) {
        if (std::string(step.lpKey) == "Z" && step.nHold == 14) {
            nCarry = step.nAfter;
            continue;
        }
        steps.push_back({step.nAfter + nCarry, step.lpKey, step.nHold});
        nCarry = 0;
    }
    return steps;
}

// New story; the map menu: save into slot 1 (yes), back to the menu, auto-save on, back to the map;
// the meadow under the cursor: confirm opens its prompt on the second answer, up and confirm play
// it from frame 431.
const std::string kNewStoryWithAutoSave = Press(60, "Z") + Press(100, "X") + Press(150, "Z") + Press(165, "Z") +
                                          Press(175, "UP") + Press(185, "Z") + Press(200, "X") + Press(210, "DOWN") +
                                          Press(220, "Z") + Press(230, "UP") + Press(240, "Z") + Press(260, "X") +
                                          Press(300, "Z") + Press(320, "UP") + Press(330, "Z");
constexpr int32_t kMeadowPlay = 431;
// From the results left at frame n: steps on the map from n + 60, the place's prompt (which opens on
// its second answer) answered by up and confirm, and the stage's banners from n + 182.
constexpr int32_t kBannersAfterResults = 182;
// From the results of a part left at frame n, the next part's banners begin at n + 22.
constexpr int32_t kBannersAfterPart = 22;
// The picture of the story's end, which stands over the stage from the castle's key on.
constexpr int32_t kTheEndX = 160, kTheEndY = 64, kTheEndW = 320, kTheEndH = 96;

// The whole story as a newcomer who loses lives on every stage plays it, and the frame at which
// the castle is cleared.
struct Story {
    std::string input;
    int32_t nClear;
};

Story NewcomersStory()
{
    StoryScript story;
    // The meadow: the hero walks into the water at its end once, then clears it.
    int32_t nPlay = story.LoseALife(kMeadow, MeadowIntoTheWater(), kMeadowPlay, 824);
    story.Play(kMeadow, nPlay);
    int32_t nLeave = nPlay + kMeadow.nCleared + 110;
    story.Press(nLeave, "Z");
    // Nine steps east to the riverside path. In each part the hero falls into the water twice: the
    // first part's first pit, the river before the cloud has come back.
    for (int32_t i = 0; i < 9; ++i) story.Press(nLeave + 60 + 8 * i, "RIGHT");
    story.Press(nLeave + 150, "UP");
    story.Press(nLeave + 160, "Z");
    nPlay = nLeave + kBannersAfterResults + kRiversidePart1.nBanners * kBannerFrames;
    for (int i = 0; i < 2; ++i) nPlay = story.LoseALife(kRiversidePart1, {{10, "RIGHT", 240}, {40, "X", 1}}, nPlay, 290);
    story.Play(kRiversidePart1, nPlay);
    nLeave = nPlay + kRiversidePart1.nCleared + 140;
    story.Press(nLeave, "Z");
    nPlay = nLeave + kBannersAfterPart + kRiversidePart2.nBanners * kBannerFrames;
    for (int i = 0; i < 2; ++i) nPlay = story.LoseALife(kRiversidePart2, {{20, "RIGHT", 120}}, nPlay, 172);
    story.Play(kRiversidePart2, nPlay);
    nLeave = nPlay + kRiversidePart2.nCleared + 110;
    story.Press(nLeave, "Z");
    // Two steps east and four south to the castle the riverside path opened; the hero walks into
    // its first spikes twice, and stays in their pit until they have taken all his HP.
    for (int32_t i = 0; i < 6; ++i) story.Press(nLeave + 60 + 8 * i, i < 2 ? "RIGHT" : "DOWN");
    story.Press(nLeave + 150, "UP");
    story.Press(nLeave + 160, "Z");
    nPlay = nLeave + kBannersAfterResults + kCastle.nBanners * kBannerFrames;
    for (int i = 0; i < 2; ++i) nPlay = story.LoseALife(kCastle, {{10, "RIGHT", 150}, {1, "X", 1}}, nPlay, 445);
    // The castle's key: the picture of the end and the closing words stop the game until the route's
    // last Z; then the results, on which F3 enters the ranking under the name the dialog takes, the
    // decision key closes the table and the next leaves the results for the title.
    story.Play(kCastle, nPlay);
    const int32_t nClear = nPlay + kCastle.nCleared;
    story.Press(nClear + 110, "F3");
    story.Press(nClear + 170, "Z");
    story.Press(nClear + 210, "Z");
    return {kNewStoryWithAutoSave + story.Input(), nClear};
}

// Back on the map after the riverside path, the auto-save wrote the slot: the cursor on the
// path's cell, a best score for each of the two places cleared, and the lives left. Of the
// seven the story gives, one is in play and six are left; the meadow's extra life, taken on the
// try that ended in the water and again on the next, and the extra life its score of more than
// a thousand points earns make eight after the one lost; on the riverside path, whose first
// part's thousand points earn one more, four falls leave five.
void ExpectSlotBeforeTheCastle(const std::string& folder)
{
    const std::string slot = ReadWholeFile(folder + "/user_data/story/Story01.dat");
    ASSERT_GE(slot.size(), 104u);
    EXPECT_EQ(U32At(slot, 12), 14u);   // nMapX
    EXPECT_EQ(U32At(slot, 16), 7u);    // nMapY
    EXPECT_EQ(U32At(slot, 40), 5u);    // nLives
    EXPECT_EQ(Occurrences(slot, "Stage1."), 1);
    EXPECT_EQ(Occurrences(slot, "Stage3."), 0);
    // The riverside path's name stands twice: under its best score and as the stage last played.
    EXPECT_EQ(Occurrences(slot, "Stage2."), 2);
}

// The story run to the closing words: the slot, and the frame of the words. The run on to the
// title is a case of its own, for each takes the whole story.
TEST_F(DemoRouteRun, ANewcomerWhoLosesLivesOnEveryStageReachesTheClosingWordsOfTheStory)
{
    const auto [input, nClear] = NewcomersStory();
    WriteWholeFile(m_Folder + "/dialogs.txt", "type abc\nclick 1000\n");
    const PlayerResult result = RunWithInput(nClear - 20, input, "ending.bmp", {"--dialogs=dialogs.txt"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    EXPECT_EQ(result.errorText.find("[box]"), std::string::npos) << result.errorText;

    ExpectSlotBeforeTheCastle(m_Folder);

    // The closing words, in their window, under the picture of the end.
    const Frame ending = Dump("ending.bmp");
    ASSERT_EQ(ending.pixels.size(), 640u * 480u);
    EXPECT_EQ(Sheet(m_Folder, "bmp\\TheEnd.bmp").Mismatches(ending, kTheEndX, kTheEndY, 0, 0, kTheEndW, kTheEndH), 0);
    EXPECT_GT(WhitePixels(ending, 0, 180, 640, 300), 500);
    // The words' window, around the screen's centre: its letters keep most of a letter's cell free
    // from each of its frame's four lines.
    const Window words = WindowAround(ending, 320, 240);
    ASSERT_GT(words.w, 0);
    const TextRoom room = RoomAroundText(ending, words);
    EXPECT_GE(room.left, 12);
    EXPECT_GE(room.right, 12);
    EXPECT_GE(room.top, 12);
    EXPECT_GE(room.bottom, 12);
}

TEST_F(DemoRouteRun, ANewcomerWhoLosesLivesOnEveryStageStillReachesTheEndingOfTheStory)
{
    const auto [input, nClear] = NewcomersStory();
    // The whole story, on to the title.
    WriteWholeFile(m_Folder + "/dialogs.txt", "type abc\nclick 1000\n");
    const PlayerResult result = RunWithInput(nClear + 280, input, "story.bmp", {"--dialogs=dialogs.txt"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    EXPECT_EQ(result.errorText.find("[box]"), std::string::npos) << result.errorText;
    // The castle's ranking holds the name in each of the four tables the mode ranks (the hero has
    // no SP, so its table stays empty).
    EXPECT_EQ(Occurrences(ReadWholeFile(m_Folder + "/user_data/story/Stage3.rkg"), "abc"), 4);
    // The ending saved nothing: the slot holds the story as the auto-save left it before the castle
    // (no best score of the castle, the cursor on the riverside path), where Continue takes it up.
    ExpectSlotBeforeTheCastle(m_Folder);
    // The story has ended on the title, as a new start of the program shows it, its cursor on the
    // story's item.
    const Frame title = Dump("story.bmp");
    ASSERT_EQ(title.pixels.size(), 640u * 480u);
    const PlayerResult start = RunWithInput(300, "", "title.bmp");
    ASSERT_FALSE(start.timedOut);
    const Frame fresh = Dump("title.bmp");
    ASSERT_EQ(fresh.pixels.size(), 640u * 480u);
    EXPECT_TRUE(title.pixels == fresh.pixels);
}

}   // namespace
