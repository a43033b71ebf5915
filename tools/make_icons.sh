#!/usr/bin/env bash
# Writes the desktop icons in packaging/icons/ from the program's picture
# (src/present/icon_picture.h, the window icon's design): PNG files at 16, 32,
# 48, 64, 128 and 256 pixels and a scalable SVG. The generated files are
# committed; run this after changing the picture.
#
#   tools/make_icons.sh [--check] [BUILD_DIR]
#
# --check writes nothing and fails when a committed icon differs from what
# the picture gives now. BUILD_DIR (default build/icons) is configured and
# the generator built in it when needed. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi
build=${1:-build/icons}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DBOXING_TESTS=OFF -DBOXING_BENCH=OFF > /dev/null
fi
cmake --build "$build" -j4 --target make_icons > /dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/make_icons" "$work"

icons=packaging/icons
mkdir -p "$work/png"
differ=0
for size in 16 32 48 64 128 256; do
    png="$work/png/$size.png"
    # No time stamps or other metadata: the same picture gives the same file.
    convert "$work/$size.pam" -strip -define png:exclude-chunks=date,time "PNG32:$png"
    committed="$icons/${size}x${size}/boxing.png"
    if [ "$check" -eq 1 ]; then
        if [ ! -f "$committed" ] ||
            ! compare -metric AE "$committed" "$png" null: 2> /dev/null; then
            echo "differs from the picture: $committed"
            differ=1
        fi
    else
        mkdir -p "$(dirname "$committed")"
        cp "$png" "$committed"
    fi
done
committed="$icons/scalable/boxing.svg"
if [ "$check" -eq 1 ]; then
    if ! cmp -s "$committed" "$work/scalable.svg"; then
        echo "differs from the picture: $committed"
        differ=1
    fi
    [ "$differ" -eq 0 ] && echo "icons: the committed files are the picture's"
    exit "$differ"
fi
mkdir -p "$(dirname "$committed")"
cp "$work/scalable.svg" "$committed"
echo "icons written in $icons"
