#pragma once
// What the fuzz targets and the driver that stands in for the fuzzing engine share of the
// engine's interface.
#include <cstddef>
#include <cstdint>

// A target's entry: one input, called once per input by the engine or by fuzz/FuzzDriver.cpp.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The engine's own mutator, for the targets' custom mutators. Weak: the driver never mutates, so
// where it stands in for the engine nothing calls it and nothing defines it.
extern "C" __attribute__((weak)) size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);
