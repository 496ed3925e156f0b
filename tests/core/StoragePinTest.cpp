#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/StoragePin.h"

namespace {

// What may happen to a vector between taking a pointer into it and using the pointer.
TEST(StoragePinTest, HoldsOnlyWhileTheVectorKeepsItsStorage)
{
    struct Case {
        const char* lpName;
        std::function<void(std::vector<int32_t>&)> change;
        bool bHolds;
    };
    const Case cases[] = {
        {"untouched", [](std::vector<int32_t>&) {}, true},
        {"element written", [](std::vector<int32_t>& v) { v[1] = 9; }, true},
        {"grown past its capacity", [](std::vector<int32_t>& v) { v.resize(v.capacity() + 1); }, false},
        {"shrunk in place", [](std::vector<int32_t>& v) { v.pop_back(); }, false},
        {"grown within its capacity", [](std::vector<int32_t>& v) { v.push_back(4); }, false},
        {"replaced", [](std::vector<int32_t>& v) { v = std::vector<int32_t>{5, 6, 7}; }, false},
        {"cleared", [](std::vector<int32_t>& v) { v.clear(); }, false},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> v{1, 2, 3};
        v.reserve(8);
        cStoragePin<int32_t> pin;
        pin.Take(v);
        c.change(v);
        EXPECT_EQ(pin.Holds(v), c.bHolds) << c.lpName;
    }
}

TEST(StoragePinTest, APinNeverTakenHoldsForAnyVector)
{
    // A pointer set from outside the vector (a test's own cell) has nothing to check against.
    std::vector<int32_t> v{1, 2, 3};
    const cStoragePin<int32_t> pin;
    EXPECT_TRUE(pin.Holds(v));
    v.clear();
    EXPECT_TRUE(pin.Holds(v));
}

}  // namespace
