#!/usr/bin/env bash
# Builds the game (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_packages.sh build
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release -DBOXING_TESTS=OFF -DBOXING_BENCH=OFF > /dev/null
cmake --build build/play -j"$(nproc)" --target boxing
exec build/play/boxing
