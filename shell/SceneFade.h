#pragma once
// The fade of a scene from black and to black, shared by the menus and stage play.
#include <cstdint>

// One step of the fade from black (in) or to black (out) over the whole palette, at the scene
// manager's fade speed; 1 when done.
int32_t SceneFadeInStep();
int32_t SceneFadeOutStep();
