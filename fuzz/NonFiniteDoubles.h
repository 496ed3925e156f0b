#pragma once
// The mutator of the targets whose files hold doubles (a stage's gravity, a background's scroll
// factors and offsets, a movement's inertia factor, wherever those records are stored).
#include <cstddef>
#include <cstdint>

// A mutation by the fuzzer's own mutator, after which, for most inputs, eight bytes at a place
// the seed picks are made a NaN or an infinity. Plain mutations almost never write one of those
// bit patterns, so without this the readers' handling of them would never be tried.
size_t MutateWithNonFiniteDouble(uint8_t* data, size_t size, size_t maxSize, unsigned int seed);
