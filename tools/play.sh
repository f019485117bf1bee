#!/usr/bin/env bash
# Builds the optimised game and starts it; arguments are the game's launch options.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(bash "$root/tools/setup.sh" | tail -n1)
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVE_BUILD_TESTS=OFF \
  -DVE_DEPS_PREFIX="$prefix" >/dev/null
cmake --build "$build" -j "$(nproc)" >&2
exec "$build/bin/velmoras-stalwarts" "$@"
