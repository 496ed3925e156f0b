#pragma once
// What stage play knows of replays beyond recording them: whether the play is one played back, and
// the keys that save the current or the previous play's replay.
#include <cstdint>

#include "stage/StageOutcome.h"

// Whether the play on stage is a saved replay played back (the title's replay item started it).
bool ReplayPlaybackOn();
// The end of a played-back replay, as the title's replay item answers it (stage/StageOutcome.h):
// a clear plays it again from the progress at its start; any other end goes to the title.
int32_t ReplayPlaybackEnded(cPlayState& state, StageOutcome nOutcome);

// The F1 / F2 save keys, polled by every loop of stage play. 1 when a save dialog ran (the caller
// skips its frame). Nothing during playback or when the project records no replays.
int PollReplayHotkeys();
// The hotkeys' state: the refusal cool-down and the key held through the last dialog.
void ResetReplayHotkeys();
int32_t ReplayHotkeyCooldown();
