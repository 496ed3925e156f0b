#include <cstdint>

#include <gtest/gtest.h>

#include "core/ClampToInt32.h"

namespace {

// Each limit, one past it, and the far ends of the wide type.
TEST(ClampToInt32Test, HoldsAWideValueAtTheNearerLimit)
{
    struct Case {
        int64_t nWide;
        int32_t nNarrow;
    };
    const Case cases[] = {
        {0, 0},
        {-1, -1},
        {INT32_MAX, INT32_MAX},
        {int64_t{INT32_MAX} + 1, INT32_MAX},
        {INT64_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN},
        {int64_t{INT32_MIN} - 1, INT32_MIN},
        {INT64_MIN, INT32_MIN},
        // A value whose low 32 bits alone would read as a small positive number.
        {int64_t{1} << 32 | 5, INT32_MAX},
        {-(int64_t{1} << 32) + 5, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampToInt32(c.nWide), c.nNarrow) << c.nWide;
}

}  // namespace
