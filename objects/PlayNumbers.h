#pragma once
// Number conversions of stage play. Positions and speeds are doubles and many counts come from
// files: turning a non-finite or out-of-range value into an int32 is undefined, so every
// conversion here saturates instead.
#include <cmath>
#include <cstdint>

#include "core/ClampToInt32.h"
#include "data/EdStage.h"

// Truncation toward zero; a non-finite value gives 0, one beyond an int32 its limit.
inline int32_t TruncToInt32(double d)
{
    if (!std::isfinite(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// A wide value held within lo..hi; lo is tested first, so an empty range (lo > hi) gives lo below
// it and hi otherwise.
inline int64_t ClampWide(int64_t n, int64_t lo, int64_t hi)
{
    return n < lo ? lo : (n > hi ? hi : n);
}

// A size at scale 1 (from the stage file) at another scale; held at the int32 limits.
inline int32_t ScaledSize(int32_t nBase, int32_t nScale)
{
    return ClampToInt32(static_cast<int64_t>(nBase) * nScale);
}

// The stage's sub-steps per frame; 1 before its speed level has been applied.
inline int32_t SubSteps()
{
    return g_Stage.m_nSubSteps >= 1 ? g_Stage.m_nSubSteps : 1;
}

// The same count as a double, as the stage keeps it for dividing speeds; 1 likewise.
inline double SubStepsD()
{
    return g_Stage.m_dSubSteps >= 1.0 ? g_Stage.m_dSubSteps : 1.0;
}
