#!/usr/bin/env bash
# Installs what is missing, builds what playing needs of the release build (the player and the
# demo project generator; the benchmarks are built by whoever runs them) and plays the bundled demo
# project in a window (the demo project is generated into demo/ the first time).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DPLAYER_BUILD=release
cmake --build build/release --target player make_demo_project
if [ ! -d demo ]; then
  build/release/tools/make_demo_project demo
fi
cd demo
exec ../build/release/player --host=sdl "$@"
