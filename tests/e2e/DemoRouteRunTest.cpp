// The demo as a newcomer plays it, on the real stages the generator writes: each stage of the story
// and each challenge is cleared by a short script of ordinary key presses, which is the proof that
// a way through exists; and a story goes from a new game over the world map through the three
// stages to the last one's results, its ranking entry and the auto-save of the slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/DemoRun.h"

namespace {

// One step of a way through a stage: the key goes down nAfter frames after the previous step's key
// went down (the first step's: after the first frame of play) and is held nHold frames.
struct RouteStep {
    int32_t nAfter;
    const char* lpKey;
    int32_t nHold;
};

struct Route {
    const char* lpName;
    const char* lpStageFile;
    std::vector<RouteStep> steps;
    int32_t nCleared;   // frames after the first frame of play by which the key is taken
};

// The hero walks 2.5 pixels a frame; a held jump rises four blocks and a third and carries him four
// blocks forward, a tap less than one block up. X fires three shots a press, C swings the sword a
// block ahead of him.
const Route kMeadow = {"Meadow", "data\\stg4\\Stage1.stg4_000",
                       {
                           {10, "RIGHT", 528},  // along the lessons to the sword's sign
                           {98, "Z", 8},        // onto the step
                           {39, "Z", 12},       // onto the wall, a held jump
                           {78, "Z", 10},       // over the gap
                           {83, "Z", 10},       // onto the shelf of acorns
                           {86, "X", 1},        // the slime
                           {220, "C", 1},       // the beetle walks into the sword, twice
                           {21, "C", 1},
                           {1, "RIGHT", 216},   // on to the key
                           {94, "Z", 14},       // over the water
                           {42, "X", 1},        // the last slime
                       },
                       842};

const Route kRiverside = {"Riverside", "data\\stg4\\Stage2.stg4_000",
                          {
                              {10, "RIGHT", 140},  // to the first pit
                              {1, "X", 1},         // the slime ahead
                              {100, "Z", 12},      // over the pit
                              {40, "X", 1},        // the beetle, from the far side
                              {31, "RIGHT", 220},  // to the river
                              {2, "Z", 25},        // onto the shelf of acorns
                              {103, "Z", 14},      // over the second pit
                              {42, "X", 1},        // the slime by the river
                              {191, "RIGHT", 31},  // the cloud has come back: onto it, and stand
                              {1, "Z", 6},
                              {123, "RIGHT", 318}, // at its far end: off to the bank, and on to the key
                              {1, "Z", 25},
                              {52, "X", 1},        // the slime on the bank
                              {121, "Z", 20},      // over the last pit
                          },
                          952};

const Route kCastle = {"Castle", "data\\stg4\\Stage3.stg4_000",
                       {
                           {10, "RIGHT", 195},  // to the first robot
                           {1, "X", 1},         // the slime ahead
                           {84, "Z", 14},       // over the first spikes
                           {111, "X", 1},       // the robot, two volleys
                           {31, "X", 1},
                           {31, "RIGHT", 558},  // on to the key
                           {140, "Z", 20},      // over the second spikes
                           {181, "Z", 16},      // over the last spikes
                           {44, "X", 1},        // the beetle
                           {31, "X", 1},        // the second robot, two volleys
                           {31, "X", 1},
                       },
                       816};

const Route kSlimeField = {"SlimeField", "data\\stg4\\c01-1.stg4_000",
                           {
                               {10, "RIGHT", 257},  // through the field to the key, shooting
                               {1, "X", 1},
                               {26, "X", 1},
                               {26, "X", 1},
                               {26, "X", 1},
                               {26, "X", 1},
                               {26, "X", 1},
                           },
                           257};

const Route kBatValley = {"BatValley", "data\\stg4\\c02-1.stg4_000",
                          {
                              {10, "RIGHT", 151},  // to the spikes
                              {1, "X", 1},         // the slime
                              {106, "Z", 16},      // over the spikes
                              {45, "X", 1},        // the robot, two volleys
                              {31, "X", 1},
                              {31, "RIGHT", 88},   // past the bat, to the key
                          },
                          302};

const Route kCastleChallenge = {"CastleChallenge", "data\\stg4\\c03-1.stg4_000",
                                {
                                    {10, "RIGHT", 138},  // to the first spikes
                                    {1, "X", 1},         // the beetle
                                    {93, "Z", 16},       // over the spikes
                                    {45, "X", 1},        // the bat and the first robot
                                    {31, "X", 1},
                                    {31, "X", 1},
                                    {31, "RIGHT", 167},  // to the second spikes
                                    {123, "Z", 16},      // over them
                                    {45, "X", 1},        // the second robot
                                    {31, "X", 1},
                                    {31, "RIGHT", 130},  // to the key
                                },
                                592};

// The route's key presses as input-script lines, play beginning at frame nPlay.
std::string RouteScript(const Route& route, int32_t nPlay)
{
    std::string script;
    int32_t nAt = nPlay;
    for (const RouteStep& step : route.steps) {
        nAt += step.nAfter;
        script += std::to_string(nAt) + " down " + step.lpKey + "\n";
        script += std::to_string(nAt + step.nHold) + " up " + step.lpKey + "\n";
    }
    return script;
}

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

    // The castle's ranking holds the name in each of its five tables.
    EXPECT_EQ(Occurrences(ReadWholeFile(m_Folder + "/user_data/story/Stage3.rkg"), "abc"), 5);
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
