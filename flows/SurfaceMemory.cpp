/*
 * Decides placement for flow-created surfaces from the display driver state, a system setting and
 * free video memory.
 */
#include "flows/SurfaceMemory.h"

#include "media/graphics/DisplayReport.h"
#include "media/graphics/GraphicsState.h"
#include "shell/SystemIni.h"

bool EffectsStretchInVideoMemory()
{
    return lpDTCon != nullptr || SystemIni.DD_VideoStretch != 0;
}

int32_t MemoryTypeForNewSurface()
{
    int32_t nFree = 0, nTotal = 0;
    GetVideoMemory(&nFree, &nTotal);
    return nTotal > 0 && static_cast<int64_t>(nFree) * 5 < nTotal ? 1 : 0;
}
