#pragma once
// The sight mask of player 1: a dark surface with a hole of his sight radius, and the disc that cuts
// a round hole. The hero draws it over the stage (cHero::DrawSightMask).
#include <cstdint>

struct DDSURFACEDATA;

// Defined in SightMask.cpp.
// Makes both surfaces anew for player 1's sight radius and sight mode (a square hole, or a round
// one for modes 1 and 2); without player 1 both are left released. A surface that cannot be made
// is reported as memory running out, and the program is asked to close.
void BuildSightMask(DDSURFACEDATA* lpMask, DDSURFACEDATA* lpDisc);
// The same on the system surfaces that hold the mask and its disc.
void BuildSightMaskSurfaces();
