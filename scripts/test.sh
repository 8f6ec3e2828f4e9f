#!/usr/bin/env bash
# Builds and runs the whole test suite in the default preset, then again with the
# address and undefined-behaviour sanitizers and with the thread sanitizer (the
# program runs background threads), and last the Windows program cross-built with
# mingw-w64 with its suite under Wine (the windows preset), after checking that
# every include follows the layers (scripts/check-layers.sh). Also builds everything
# in the release preset (-O3, warnings as errors), where GCC warns about things the
# other presets do not see, so that a plain Release build of a user keeps working.
# Last it makes the release packages and checks them (scripts/package.sh,
# scripts/check-packages.sh). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh --test
scripts/check-layers.sh

jobs=$(nproc)
echo "== release: configure and build"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

for preset in default asan tsan windows; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: test"
  ctest --preset "$preset" -j "$jobs"
done

# == Release packages: the .deb and the Windows zip from scripts/package.sh, then
# their checks (file list, metadata and lintian of the .deb; the zip's demo site and
# program in a new English-locale Wine prefix downloading a gallery).
echo "== packages: build"
TAVELLOQ_JOBS=$jobs scripts/package.sh
echo "== packages: check"
scripts/check-packages.sh
