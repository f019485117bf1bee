#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer and runs it.
# Extra arguments go to ctest (for example -R dat).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(bash "$root/tools/setup.sh" | tail -n1)
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVE_SANITIZE=ON -DVE_WERROR=ON \
  -DVE_BUILD_TESTS=ON -DVE_BUILD_BENCH=ON -DVE_DEPS_PREFIX="$prefix" >/dev/null
cmake --build "$build" -j "$(nproc)"
export SDL_VIDEO_DRIVER=offscreen
unset DISPLAY
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
# The parsers' fuzzers run first (their own clang build), so ctest's summary closes the output.
bash "$root/tools/fuzz.sh"
cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@"
