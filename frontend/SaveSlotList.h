#pragma once
// The story slot list as the title's continue and the world-map menu draw it.
#include <cstdint>
#include <vector>

#include "records/SaveData.h"

struct DDSURFACEDATA;
void DrawSaveSlotList(DDSURFACEDATA* lpSurface, int32_t x, int32_t y, std::vector<cSaveSlotInfo>& list,
                      int32_t nTop, int32_t nRows);
void DrawSaveSlotDate(const cSaveSlotInfo& slot, DDSURFACEDATA* lpSurface, int32_t x, int32_t y);
