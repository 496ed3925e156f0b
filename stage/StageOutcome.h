#pragma once
// How a stage-play scene ends, as the scene that started the stage hears of it. The starter (the
// world map, the challenge list, the title's free play and replay items) passes its handler as it
// hands over to stage play; the handler does the starter's own bookkeeping and answers the scene
// that follows. Stage play so never reaches into the scene that started it, and names no scene to
// go to but itself.
#include <cstdint>

class cPlayState;

enum StageOutcome : int32_t {
    kStageCleared = 0,    // the results were left: the stage, or its part, was cleared
    kStageGivenUp = 1,    // the retry prompt after a lost life was declined
    kStageGameOver = 2,   // the game-over banner was left: no life was left
    kStageQuit = 3,       // the pause menu's quit
};

// The scene that follows the outcome. A handler may take a cleared stage on to its next part
// (cPlayState::GoOnToNextPart) and answer stage play, which then plays that part.
using StageOutcomeHandler = int32_t (*)(cPlayState& state, StageOutcome nOutcome);

// Defined in StageOutcome.cpp.
// The handler stays for the stage's restarts and its next parts, until a starter passes another.
// Null stands for free play from a stage file (FreePlayStageEnded), which is also the handler
// before any scene passed one: the stage that start-up itself started (a stage named at start-up,
// the editor's test play) is free play.
void SetStageOutcomeHandler(StageOutcomeHandler lpfnHandler);
// The answer of the handler of the stage being played.
int32_t ReportStageOutcome(cPlayState& state, StageOutcome nOutcome);
