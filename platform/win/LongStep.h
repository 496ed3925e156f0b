#pragma once
// Long steps of the platform layer (reading and decoding a large picture) run in pieces and ask
// between pieces whether the calling thread should give up, so that a close never waits for a
// whole file. The layer knows nothing of the program's threads: the program tells it how to ask.

using LongStepStopQuery = bool (*)();

// The question long steps ask; null (the default) lets every step run to its end.
void SetLongStepStopQuery(LongStepStopQuery query);
// True when the calling thread's long step should give up now.
bool LongStepShouldStop();

// Something to do at every look between pieces, just before the question is asked: a headless
// run puts its scripted close there, so that the close lands at a known point of a long step
// however busy the machine is. Null (the default) does nothing.
using LongStepLookHook = void (*)();
void SetLongStepLookHook(LongStepLookHook hook);
