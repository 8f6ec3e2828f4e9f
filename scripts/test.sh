#!/usr/bin/env bash
# Builds and runs the whole test suite in the default preset, then again with the
# address and undefined-behaviour sanitizers and with the thread sanitizer (the
# program runs background threads), and last the Windows program cross-built with
# mingw-w64 with its suite under Wine (the windows preset), after checking that
# every include follows the layers (scripts/check-layers.sh) and that the list of
# Wine's differences names every test that differs (scripts/check-wine-differences.sh).
# Also checks that every C and C++ file matches .clang-format (scripts/check-format.sh).
# Also builds everything in the release preset (-O3, warnings as errors), where GCC
# warns about things the other presets do not see, so that a plain Release build of
# a user keeps working.
# Then it runs the README's run command as a newcomer would (scripts/check-run-command.sh:
# scripts/run.sh --xvfb shows the window, which closes with exit code 0).
# Last it builds the fuzz targets (the fuzz preset: clang, libFuzzer) and runs each
# for a few seconds from its seeds, side by side, so that they keep building and
# keep their checks. Then it makes the release packages and checks them
# (scripts/package.sh, scripts/check-packages.sh). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh --test
scripts/check-layers.sh
scripts/check-format.sh
scripts/check-wine-differences.sh

jobs=$(nproc)
echo "== release: configure and build"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

echo "== the README's run command"
TAVELLOQ_JOBS=$jobs scripts/check-run-command.sh

for preset in default asan tsan windows; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: test"
  ctest --preset "$preset" -j "$jobs"
done

echo "== fuzz: configure, build and a short run of each target"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
fuzz_work=$(mktemp -d)
trap 'rm -rf "$fuzz_work"' EXIT
fuzz_pids=()
for target in build/fuzz/fuzz/fuzz_*; do
  [[ -f $target && -x $target ]] || continue
  name=$(basename "$target")
  mkdir -p "$fuzz_work/$name/corpus"
  # New inputs go to the scratch corpus; the seeds in the tree are only read.
  inputs=("$fuzz_work/$name/corpus")
  [[ -d fuzz/seeds/$name ]] && inputs+=("fuzz/seeds/$name")
  options=(-max_total_time=4 -max_len=4096 -artifact_prefix="$fuzz_work/$name/")
  [[ $name == fuzz_response ]] && options+=(-dict=fuzz/http.dict)
  "$target" "${options[@]}" "${inputs[@]}" >"$fuzz_work/$name.log" 2>&1 &
  fuzz_pids+=("$!:$name")
done
fuzz_failed=0
for entry in "${fuzz_pids[@]}"; do
  if wait "${entry%%:*}"; then
    echo "fuzz: ${entry#*:}: $(grep -E '^Done [0-9]+ runs' "$fuzz_work/${entry#*:}.log" || echo done)"
  else
    echo "fuzz: ${entry#*:} failed; its log:" >&2
    tail -n 40 "$fuzz_work/${entry#*:}.log" >&2
    fuzz_failed=1
  fi
done
[[ $fuzz_failed == 0 ]]

# == Release packages: the .deb and the Windows zip from scripts/package.sh, then
# their checks (file list, metadata and lintian of the .deb; the zip's demo site and
# program in a new English-locale Wine prefix downloading a gallery).
echo "== packages: build"
TAVELLOQ_JOBS=$jobs scripts/package.sh
echo "== packages: check"
scripts/check-packages.sh
