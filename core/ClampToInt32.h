#pragma once
// A wide result brought back to an int32. Sums and products of values from files can leave the
// int32 range, and narrowing such a value would wrap it round; it is held at the nearer limit.
#include <cstdint>
#include <limits>

constexpr int32_t ClampToInt32(int64_t n)
{
    if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (n < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(n);
}
