#!/usr/bin/env bash
# Builds the game (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_packages.sh g++ cmake make pkg-config libsdl1.2-compat-dev libsdl-ttf2.0-dev libpng-dev
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release -DBOXING_TESTS=OFF -DBOXING_BENCH=OFF > /dev/null
cmake --build build/play -j"$(nproc)" --target boxing
exec build/play/boxing
