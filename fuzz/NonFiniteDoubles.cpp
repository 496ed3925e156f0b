/*
 * Runs the fuzzer's own mutator, then, for three seeds in four, overwrites eight bytes with one of
 * six non-finite doubles; the seed picks both the value and where it goes.
 */
#include "fuzz/NonFiniteDoubles.h"

#include <cstring>

#include "fuzz/FuzzEngine.h"

size_t MutateWithNonFiniteDouble(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    // Quiet and signalling NaNs of both signs, and both infinities, as little-endian doubles.
    static constexpr uint64_t kValues[] = {0x7FF8000000000000u, 0xFFF8000000000000u, 0x7FF0000000000001u,
                                           0xFFF4000000000000u, 0x7FF0000000000000u, 0xFFF0000000000000u};
    constexpr unsigned int kValueCount = sizeof kValues / sizeof kValues[0];
    size = LLVMFuzzerMutate(data, size, maxSize);
    // A buffer under eight bytes cannot hold a double, and seed % 4 == 3 leaves one mutation in
    // four untouched.
    if (size < 8 || seed % 4 == 3) return size;
    const uint64_t value = kValues[(seed / 4) % kValueCount];
    // Only size - 7 starts keep all eight bytes inside the buffer. For example, seed 29 with size
    // 10 picks value 1 (7 % 6) at offset 1 (1 % 3).
    const size_t at = (seed / (4 * kValueCount)) % (size - 7);
    // Least significant byte first, so the bytes form the little-endian layout.
    for (int i = 0; i < 8; ++i) data[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return size;
}
