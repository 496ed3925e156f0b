#pragma once
// The system surfaces the stage-play scene loads: all of them on a fresh start, only the eight
// background layers when the scene follows itself (retry, next part, the stage again).
#include <array>
#include <cstddef>
#include <cstdint>

#include "media/graphics/SystemSurfaces.h"

// A fresh start loads every surface but the palette picture, the debug surface, the title menu's
// pictures and the world map's three: these runs of the table, first and last included.
struct StageSurfaceRun {
    int32_t nFirst, nLast;
};
inline constexpr StageSurfaceRun StageFullSurfaceRuns[] = {
    {kBlockSurface, kTitleSurface}, {kAccessorySurface, kWordSurface}, {kBackgroundSurface, kSecondWorkSurface}};

inline constexpr int32_t StageFullBitmapCount = [] {
    int32_t nCount = 0;
    for (const StageSurfaceRun& run : StageFullSurfaceRuns) nCount += run.nLast - run.nFirst + 1;
    return nCount;
}();

inline constexpr std::array<int32_t, StageFullBitmapCount> StageFullBitmapIds = [] {
    std::array<int32_t, StageFullBitmapCount> aIds{};
    std::size_t i = 0;
    for (const StageSurfaceRun& run : StageFullSurfaceRuns)
        for (int32_t nId = run.nFirst; nId <= run.nLast; ++nId) aIds[i++] = nId;
    return aIds;
}();

inline constexpr std::array<int32_t, kBackgroundSurfaceCount> StageRestartBitmapIds = [] {
    std::array<int32_t, kBackgroundSurfaceCount> aIds{};
    for (int32_t i = 0; i < kBackgroundSurfaceCount; ++i) aIds[static_cast<std::size_t>(i)] = kBackgroundSurface + i;
    return aIds;
}();
