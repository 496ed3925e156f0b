#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the player need, when they are missing.
# Safe to run again: it installs nothing that is already there.
set -euo pipefail

# clang with its sanitizer and fuzzing runtimes builds the fuzz targets as fuzz/CMakeLists.txt says
# (the test build runs them with gcc and a small driver instead).
# The dialogs draw characters the Japanese gothic lacks from an installed font found through
# fontconfig: Hangul from the Nanum fonts, emoji and other symbols in outline from Symbola.
# The tests build a stand-in for a display's EGL with OpenGL ES alone against the system's EGL.
packages=(
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libfreetype-dev libfontconfig-dev libvorbis-dev libfluidsynth-dev timgm6mb-soundfont
  fonts-ipafont-gothic fonts-dejavu-core fonts-nanum fonts-symbola
  libboost-dev libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
  xvfb xauth libx11-dev libegl-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
