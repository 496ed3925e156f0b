#pragma once
// The scrolling of the backgrounds and the layout of the status bar and the screen tone. The
// layers the play state draws itself are its members (stage/PlayState.h); the hero's sight mask
// is objects/SightMask.h's.
#include <cstdint>

struct ScreenTone;

// Defined in StageLayers.cpp.
void ScrollBackgrounds();
// The width of status item nItem on the bar (0 when it is not shown).
int32_t StatusItemWidth(int32_t nItem);
// The x of each of the five status items and the gap between them; 0 when no item is shown. An
// item not shown gets -1, which a shown item left of the screen may have too.
int32_t StatusBarLayout(int32_t* lpX);
// The alpha (0..255, 255 no tint) of the tone at its current frame.
int32_t ScreenToneAlpha(const ScreenTone& tone);
