#!/usr/bin/env bash
# Builds the optimised game and starts it; arguments are the game's launch options.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(bash "$root/tools/setup.sh" | tail -n1)
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVE_BUILD_TESTS=OFF \
  -DVE_DEPS_PREFIX="$prefix" >/dev/null
cmake --build "$build" -j "$(nproc)" >&2

# Without "--dat", VE_DAT_DIR or an installed legacy game, play on the sample archive set,
# generated once and again whenever the generator or the rule files change.
dat_given=0
for arg in "$@"; do
  if [[ "$arg" == --dat ]]; then dat_given=1; fi
done
legacy="${XDG_DATA_HOME:-$HOME/.local/share}/Quorlan/Velmora's Edge"
if (( !dat_given )) && [[ -z "${VE_DAT_DIR:-}" && ! -f "$legacy/client_portal.dat" ]]; then
  samples="$build/sample-dat"
  stamp="$samples/client_portal.dat"
  if [[ ! -f "$stamp" || "$build/bin/make-sample-archives" -nt "$stamp" ||
        -n "$(find "$root/data" "$root/docs/legacy-ids.md" -newer "$stamp" -print -quit)" ]]; then
    rm -rf "$samples.new"
    "$build/bin/make-sample-archives" "$samples.new"
    rm -rf "$samples"
    mv "$samples.new" "$samples"
  fi
  echo "play: no legacy archives found; using the generated sample set in $samples" >&2
  set -- --dat "$samples" "$@"
fi
exec "$build/bin/velmoras-stalwarts" "$@"
