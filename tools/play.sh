#!/usr/bin/env bash
# Builds the optimised game and starts it; arguments are the game's launch options.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
source "$root/tools/play_settings.sh"
play_scan_options "$@"

# Run directly, the game asks for a login even when no service was ever set up; from here a
# first start plays at once instead, and says how to go online.
if ! play_service_configured "$root"; then
  echo "play: no game service is set up, so the game starts offline and keeps nothing between" \
    "launches; to play online, start with --server-host <host> or --server-url <url>, or put a" \
    "server.json in $(play_save_folder) or $root" >&2
  set -- --offline "$@"
fi

# The package checks and the cmake configure take seconds; they are skipped while the stamp of
# the last configure is newer than the setup and this script and the dependency prefix it names
# is complete. Changes to the CMake files are caught by the build itself.
stamp="$build/play-configured"
prefix=""
if [[ -f "$stamp" && -f "$build/build.ninja" && ! "$root/tools/setup.sh" -nt "$stamp" && ! "$0" -nt "$stamp" ]]; then
  prefix=$(head -n1 "$stamp")
  [[ -n "$prefix" && -f "$(dirname "$prefix")/done" ]] || prefix=""
fi
# The configure's and the build's output go to a log, new at each start; the terminal gets a few
# lines and a progress line. The setup keeps its own log (it says where).
mkdir -p "$build"
log="$build/play-build.log"
: >"$log"
if [[ -z "$prefix" ]]; then
  prefix=$(bash "$root/tools/setup.sh" | tail -n1)
  echo "play: configuring the optimised build in $build" >&2
  play_quiet_build "$log" configure cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVE_BUILD_TESTS=OFF -DVE_DEPS_PREFIX="$prefix" || exit
  echo "$prefix" >"$stamp"
fi
play_quiet_build "$log" build cmake --build "$build" -j "$(nproc)" || exit

# Without "--dat", VE_DAT_DIR or an installed legacy game, play on the sample archive set,
# generated once and again whenever the generator or the rule files change.
legacy="${XDG_DATA_HOME:-$HOME/.local/share}/Quorlan/Velmora's Edge"
if (( !play_dat_given )) && [[ -z "${VE_DAT_DIR:-}" && ! -f "$legacy/client_portal.dat" ]]; then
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
