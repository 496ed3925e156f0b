#pragma once
// The screen effects drawn over the whole stage picture.
#include <cstdint>

class cPlayState;

// (the state whose effect runs, draw-only) -> 1 when the effect has ended.
using ScreenEffectHandler = int32_t (*)(cPlayState& state, int32_t bDrawOnly);
extern const ScreenEffectHandler ScreenEffectHandlerTable[14];

// Defined in ScreenEffectDraw.cpp.
// The state's running effect over the picture drawn so far, and its step.
void DrawScreenEffect(cPlayState& state, int32_t bDrawOnly);
// The effects' two 640 x 480 work surfaces, made by the stage's entry (false when memory runs
// out) and released with the scene.
bool CreateScreenEffectSurfaces();
void ReleaseScreenEffectSurfaces();
