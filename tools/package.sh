#!/usr/bin/env bash
# Builds the Debian package build/package/boxing_<version>_<arch>.deb
# (installing what the build needs that is missing), with Debian's own
# compiler and linker flags, hardening included.
#
#   tools/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_packages.sh build package
build=${1:-build/package}
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"  # CMake reads no CPPFLAGS
# Build type None: the flags above and nothing else, as Debian builds.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DBOXING_TESTS=OFF -DBOXING_BENCH=OFF > /dev/null
cmake --build "$build" -j4
rm -f "$build"/boxing_*.deb
(cd "$build" && cpack -G DEB > /dev/null)
ls "$build"/boxing_*.deb
