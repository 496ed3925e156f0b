// libFuzzer target: one flow, command, condition, key list, move or shot body; the first byte picks the class, the next four give the file version. A load must never crash; a loaded record must save and load
// again to the same bytes (fuzz/FuzzChecks.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzChecks.h"
#include "fuzz/NonFiniteDoubles.h"

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return MutateWithNonFiniteDouble(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (CheckRecordBodyInput(data, size) == FuzzOutcome::Broken) __builtin_trap();
    return 0;
}
