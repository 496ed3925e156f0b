#pragma once
// Ways through the demo's real stages, as a newcomer plays them: each is a short table of ordinary
// key presses, turned into the lines of the player's input script.
#include <cstdint>
#include <string>
#include <vector>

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
    int32_t nCleared;      // frames after the first frame of play by which the stage is cleared
    int32_t nBanners = 1;  // banners of 79 frames before play: the start, and a part's number
};

// Frames a banner is shown before play.
constexpr int32_t kBannerFrames = 79;

// The hero walks 2.5 pixels a frame; a held jump rises four blocks and a third and carries him four
// blocks forward, a tap less than one block up. X fires three shots a press, C swings the sword a
// block ahead of him.
inline const Route kMeadow = {"Meadow", "data\\stg4\\Stage1.stg4_000",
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

// The riverside path's first part; its score, a thousand points, earns an extra life at the clear.
inline const Route kRiversidePart1 = {"RiversidePart1", "data\\stg4\\Stage2-1.stg4_000",
                                      {
                                          {10, "RIGHT", 230},  // to the first pit
                                          {40, "X", 1},        // the slime that comes to meet him
                                          {150, "Z", 12},      // over the pit
                                          {40, "X", 1},        // the beetle, from the far side
                                          {31, "RIGHT", 360},  // on to the key
                                          {2, "Z", 25},        // onto the shelf of acorns
                                          {103, "Z", 14},      // over the second pit
                                          {42, "X", 1},        // the slime by the key
                                      },
                                      560,
                                      2};

// The second part: the river, crossed on the cloud as its signs say.
inline const Route kRiversidePart2 = {"RiversidePart2", "data\\stg4\\Stage2-2.stg4_000",
                                      {
                                          {30, "RIGHT", 56},    // to the river, to wait for the cloud
                                          {206, "RIGHT", 31},   // it has come back: onto it, and stand
                                          {1, "Z", 6},
                                          {114, "RIGHT", 400},  // near its far end: off to the bank, and on
                                          {1, "Z", 25},
                                          {64, "X", 1},         // the slime on the far bank
                                          {75, "Z", 14},        // over the last pit
                                          {95, "X", 1},         // the slime by the key
                                      },
                                      720,
                                      2};

inline const Route kCastle = {"Castle", "data\\stg4\\Stage3.stg4_000",
                              {
                                  {10, "RIGHT", 195},  // to the first robot
                                  {50, "X", 1},        // the slime that comes to meet him
                                  {35, "Z", 14},       // over the first spikes
                                  {111, "X", 1},       // the robot, two volleys
                                  {31, "X", 1},
                                  {31, "RIGHT", 558},  // on to the key
                                  {140, "Z", 20},      // over the second spikes
                                  {181, "Z", 16},      // over the last spikes
                                  {44, "X", 1},        // the beetle
                                  {31, "X", 1},        // the second robot, two volleys
                                  {31, "X", 1},
                                  {181, "Z", 1},       // the key: Z closes the story's closing words
                              },
                              880};

// A walk to the right for nWalk frames, set off ten frames into play, with X pressed nShots times
// on the way: nFirst frames after he sets off, then every nEvery frames.
inline std::vector<RouteStep> WalkShooting(int32_t nWalk, int32_t nFirst, int32_t nEvery, int32_t nShots)
{
    std::vector<RouteStep> steps = {{10, "RIGHT", nWalk}};
    for (int32_t i = 0; i < nShots; ++i) steps.push_back({i == 0 ? nFirst : nEvery, "X", 1});
    return steps;
}

// Through the field to the key, shooting the slimes as they come.
inline const Route kSlimeField = {"SlimeField", "data\\stg4\\c01-1.stg4_000", WalkShooting(360, 31, 26, 12), 360};

inline const Route kBatValley = {"BatValley", "data\\stg4\\c02-1.stg4_000",
                                 {
                                     {10, "RIGHT", 210},  // to the spikes
                                     {45, "X", 1},        // the slime that comes to meet him
                                     {170, "X", 1},       // the robot, two volleys from before the spikes
                                     {31, "X", 1},
                                     {31, "RIGHT", 130},  // over the spikes, past the bat, to the key
                                     {1, "Z", 16},
                                 },
                                 416};

inline const Route kCastleChallenge = {"CastleChallenge", "data\\stg4\\c03-1.stg4_000",
                                       {
                                           {10, "RIGHT", 188},  // to the first spikes
                                           {45, "X", 1},        // the beetle that comes to meet him
                                           {148, "X", 1},       // the first robot, two volleys from before the spikes
                                           {31, "X", 1},
                                           {31, "RIGHT", 163},  // over the spikes, past the bat, to the second spikes
                                           {1, "Z", 16},
                                           {183, "X", 1},       // the second robot, likewise
                                           {31, "X", 1},
                                           {31, "RIGHT", 200},  // over the spikes, to the key
                                           {1, "Z", 16},
                                       },
                                       671};

// The route's key presses as input-script lines, play beginning at frame nPlay.
inline std::string RouteScript(const Route& route, int32_t nPlay)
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
