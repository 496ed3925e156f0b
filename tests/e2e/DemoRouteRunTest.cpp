// The demo as a newcomer plays it, on the real stages the generator writes: each stage of the story
// and each challenge is cleared by a short script of ordinary key presses, which is the proof that
// a way through exists; and a story goes from a new game over the world map through the three
// stages to the last one's results, its ranking entry and the auto-save of the slot.
#include <gtest/gtest.h>

#include <cstdint>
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

class DemoRouteRun : public DemoProjectRun {
public:
    DemoRouteRun() : DemoProjectRun("route") {}
};

// ---- every stage and challenge, started on the command line ----

// A stage named on the command line is in play from frame 90; free play gives the hero lives
// without end, so a route that goes wrong starts the stage again and never reaches its results.
constexpr int32_t kDirectPlay = 90;

class StageRouteRun : public DemoRouteRun, public ::testing::WithParamInterface<const Route*> {};

TEST_P(StageRouteRun, AScriptOfOrdinaryKeysTakesTheKey)
{
    const Route& route = *GetParam();
    const int32_t nFrames = kDirectPlay + route.nCleared + 60;
    const PlayerResult result = RunWithInput(nFrames, RouteScript(route, kDirectPlay), "cleared.bmp", {route.lpStageFile});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    const Frame frame = Dump("cleared.bmp");
    ASSERT_EQ(frame.pixels.size(), 640u * 480u);
    EXPECT_GT(ResultsPanel(frame), 10000) << route.lpStageFile << " is not cleared";
}

INSTANTIATE_TEST_SUITE_P(Demo, StageRouteRun,
                         ::testing::Values(&kMeadow, &kRiverside, &kCastle, &kSlimeField, &kBatValley, &kCastleChallenge),
                         [](const ::testing::TestParamInfo<const Route*>& info) { return info.param->lpName; });

// ---- the story ----

// New story; the map menu: save into slot 1 (yes), back to the menu, auto-save on, back to the map;
// the meadow under the cursor: confirm opens its prompt on the second answer, up and confirm play
// it from frame 431.
const std::string kNewStoryWithAutoSave = Press(60, "Z") + Press(100, "X") + Press(150, "Z") + Press(165, "Z") +
                                          Press(175, "UP") + Press(185, "Z") + Press(200, "X") + Press(210, "DOWN") +
                                          Press(220, "Z") + Press(230, "UP") + Press(240, "Z") + Press(260, "X") +
                                          Press(300, "Z") + Press(320, "UP") + Press(330, "Z");
constexpr int32_t kMeadowPlay = 431;
// From the results left at frame n: steps on the map from n + 60, the place's prompt (which opens on
// its second answer) answered by up and confirm, and play from n + 261.
constexpr int32_t kNextPlayAfterResults = 261;

TEST_F(DemoRouteRun, AStoryGoesOverTheMapThroughEveryStageToTheRankingAndTheAutoSave)
{
    std::string input = kNewStoryWithAutoSave;
    int32_t nPlay = kMeadowPlay;
    // The meadow, then nine steps east to the riverside path.
    input += RouteScript(kMeadow, nPlay);
    int32_t nLeave = nPlay + kMeadow.nCleared + 110;
    input += Press(nLeave, "Z");
    for (int32_t i = 0; i < 9; ++i) input += Press(nLeave + 60 + 8 * i, "RIGHT");
    input += Press(nLeave + 150, "UP") + Press(nLeave + 160, "Z");
    nPlay = nLeave + kNextPlayAfterResults;
    // The riverside path, then two steps east and four south to the castle it opened.
    input += RouteScript(kRiverside, nPlay);
    nLeave = nPlay + kRiverside.nCleared + 110;
    input += Press(nLeave, "Z");
    for (int32_t i = 0; i < 6; ++i) input += Press(nLeave + 60 + 8 * i, i < 2 ? "RIGHT" : "DOWN");
    input += Press(nLeave + 150, "UP") + Press(nLeave + 160, "Z");
    nPlay = nLeave + kNextPlayAfterResults;
    // The castle; on its results F3 enters the ranking under the name the dialog takes, the decision
    // key closes the table and the next leaves the results for the map, which saves the slot.
    input += RouteScript(kCastle, nPlay);
    const int32_t nCleared = nPlay + kCastle.nCleared;
    input += Press(nCleared + 80, "F3") + Press(nCleared + 140, "Z") + Press(nCleared + 180, "Z");

    WriteWholeFile(m_Folder + "/dialogs.txt", "type abc\nclick 1000\n");
    const PlayerResult result = RunWithInput(nCleared + 300, input, "map.bmp", {"--dialogs=dialogs.txt"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    EXPECT_EQ(result.errorText.find("[box]"), std::string::npos) << result.errorText;

    // The castle's ranking holds the name in each of the four tables the mode ranks (the hero has
    // no SP, so its table stays empty).
    EXPECT_EQ(Occurrences(ReadWholeFile(m_Folder + "/user_data/story/Stage3.rkg"), "abc"), 4);
    // The slot was saved back on the map: the cursor on the castle's cell, a best score for each
    // of the three stages under its name, and their total.
    const std::string slot = ReadWholeFile(m_Folder + "/user_data/story/Story01.dat");
    ASSERT_GE(slot.size(), 104u);
    EXPECT_EQ(U32At(slot, 12), 16u);
    EXPECT_EQ(U32At(slot, 16), 11u);
    EXPECT_GT(U32At(slot, 52), 0u);
    for (const char* lpStage : {"Stage1.", "Stage2."}) EXPECT_EQ(Occurrences(slot, lpStage), 1) << lpStage;
    // The castle's name stands twice: under its best score and as the stage last played.
    EXPECT_EQ(Occurrences(slot, "Stage3."), 2);
    // On the map the castle shows its best score under its name.
    const Frame map = Dump("map.bmp");
    ASSERT_EQ(map.pixels.size(), 640u * 480u);
    EXPECT_GT(WhitePixels(map, 0, 204, 640, 220), 100);
}

}   // namespace
