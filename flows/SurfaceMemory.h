#pragma once
// Where the surfaces that flows create for effects, pictures and messages are placed.
#include <cstdint>

// Defined in SurfaceMemory.cpp.
// Scaled effects and pictures may stretch from video memory (Direct3D, or DirectDraw with
// "DD_VideoStretch").
bool EffectsStretchInVideoMemory();
// The memory type of a new surface: 1 (system memory) while less than a fifth of the video
// memory is free, otherwise 0.
int32_t MemoryTypeForNewSurface();
