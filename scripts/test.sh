#!/usr/bin/env bash
# Installs what is missing, builds the test build (sanitizers on) and runs the whole suite, then the
# tests that run threads side by side (the platform's graphics and fonts, the thread object) under
# ThreadSanitizer. The test build holds every fuzz target, with a driver in place of the fuzzing
# engine; the suite runs each over its corpus and seeds (tests/fuzz_replay/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DPLAYER_BUILD=test
cmake --build build/test
(cd build/test && ctest --output-on-failure -j "$(nproc)")
# The tests that run threads side by side, alone under ThreadSanitizer.
cmake -S . -B build/tsan -G Ninja -DPLAYER_BUILD=tsan
cmake --build build/tsan
cd build/tsan
ctest --output-on-failure -j "$(nproc)"
