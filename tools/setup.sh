#!/usr/bin/env bash
# Installs everything the build needs, idempotently: Debian packages, then SDL3,
# Dear ImGui and cpr built from Debian's source packages into a cached prefix.
# Prints the prefix folder as its last line. The tools' own output goes to a log in the cache
# folder; the terminal gets a line per stage and the builds' progress.
set -euo pipefail
source "$(dirname "$0")/quiet_build.sh"

SDL_VERSION=3.2.10+ds-1      # suite trixie
IMGUI_VERSION=1.92.2b+ds-1   # suite sid
CPR_VERSION=1.12.0-1         # suite sid

PACKAGES=(cmake ninja-build pkg-config g++ dpkg-dev xz-utils libgtest-dev libbenchmark-dev
  libsqlite3-dev libsodium-dev nlohmann-json3-dev libstb-dev libcurl4-openssl-dev zlib1g-dev
  libcpp-httplib-dev libssl-dev libepoxy-dev libgl-dev libegl-dev libx11-dev libxext-dev
  libxrandr-dev libxcursor-dev libxi-dev libxss-dev libxfixes-dev libxkbcommon-dev xvfb xauth
  libgl1-mesa-dri libegl-mesa0 fonts-dejavu-core clang libclang-rt-14-dev lld)

log() { echo "setup: $*" >&2; }
asRoot() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
# One stage, its output in the setup log (see quiet_build.sh).
stage() {
  local step=$1 what=$2
  shift 2
  quiet_build setup "$setupLog" "$step" "$what" "" "$@"
}

depsRoot="${XDG_CACHE_HOME:-$HOME/.cache}/velmora-deps"
cache="$depsRoot/sdl3-${SDL_VERSION}_imgui-${IMGUI_VERSION}_cpr-${CPR_VERSION}"
prefix="$cache/prefix"
stamp="$cache/done"
setupLog="$depsRoot/setup.log"

# One query for every package: a query each took seconds on a loaded machine.
findMissing() {
  local installed p
  installed=$'\n'$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
    sed -n 's/ install ok installed$//p' || true)$'\n'
  missing=()
  for p in "${PACKAGES[@]}"; do
    [[ $installed == *$'\n'"$p"$'\n'* ]] || missing+=("$p")
  done
}

# aptWaitingForLocks COMMAND...: runs an apt-get command, and again every two seconds for up to ten
# minutes while it fails at once on the package lists' lock (taken by an update; the system's daily
# update holds it in a new machine's first minutes) or the downloaded packages' lock, which apt does
# not wait for: DPkg::Lock::Timeout covers only dpkg's lock. The wait is reported the way apt reports
# its wait for dpkg's lock, so build_progress says it.
aptWaitingForLocks() {
  local deadline=$((SECONDS + 600)) attempt status held
  attempt=$(mktemp)
  # Run in a pipeline's subshell: the trap is this function's alone.
  trap 'rm -f "$attempt"' EXIT
  while :; do
    if "$@" 2>&1 | tee "$attempt"; then status=0; else status=${PIPESTATUS[0]}; fi
    held=$(sed -n -E 's#^E: (Could not get lock [^ ]*/(lists|archives)/lock.*)#\1#p' "$attempt" | head -n1)
    if ((status == 0)) || [ -z "$held" ] || ((SECONDS >= deadline)); then break; fi
    echo "Waiting for cache lock: $held..."
    sleep 2
  done
  rm -f "$attempt"
  return "$status"
}

findMissing
if [ ${#missing[@]} -eq 0 ] && [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

# Two set-ups at once (play.sh beside test.sh on a new machine) take turns: the second waits for
# the first, then finds its work done.
mkdir -p "$depsRoot"
exec 9>>"$depsRoot/setup.lock"
if ! flock -n 9; then
  log "another setup is running; waiting for it to finish"
  flock 9
fi
: >"$setupLog"

findMissing
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]} (log: $setupLog)"
  # apt waits up to ten minutes for dpkg's lock; aptWaitingForLocks waits for the others. Its
  # messages are read in English whatever the machine's language.
  aptOpts=(-q -o DPkg::Lock::Timeout=600)
  stage "package list update" "" aptWaitingForLocks asRoot env LC_ALL=C apt-get "${aptOpts[@]}" update
  stage "package install" "" aptWaitingForLocks asRoot env LC_ALL=C DEBIAN_FRONTEND=noninteractive \
    apt-get "${aptOpts[@]}" install -y --no-install-recommends "${missing[@]}"
fi

if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

log "building SDL3, Dear ImGui and cpr into $cache (once per machine; log: $setupLog)"
rm -rf "$cache"
mkdir -p "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial" "$cache/src" "$prefix"

# A private apt configuration reaches the source suites without touching the system's own.
uri=$(grep -hoE '^URIs: *[^ ]+' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' | grep -v security | head -n1 || true)
[ -n "$uri" ] || uri=$(grep -hoE '^deb +[^ ]+' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | awk '{print $2}' | grep -v security | head -n1 || true)
[ -n "$uri" ] || { log "no Debian mirror found in /etc/apt"; exit 1; }
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$cache/apt/sources.list" <<SRC
deb-src [signed-by=$keyring] $uri trixie main
deb-src [signed-by=$keyring] $uri sid main
SRC
aptOpts=(-o "Dir::Etc::SourceList=$cache/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt/cache" -o APT::Sandbox::User=root)
log "fetching the source packages"
stage "source package list update" "" apt-get "${aptOpts[@]}" update -q
stage "source download" "" bash -c 'cd "$1" && shift && apt-get "$@"' _ "$cache/src" "${aptOpts[@]}" \
  source --download-only -q "libsdl3=$SDL_VERSION" "imgui=$IMGUI_VERSION" "cpr=$CPR_VERSION"
stage "source unpacking" "" bash -c 'cd "$1" && for dsc in *.dsc; do dpkg-source --no-check -x "$dsc"; done' _ "$cache/src"

jobs=$(nproc)
# buildFrom NAME SOURCE CMAKE-OPTIONS...: configures, builds and installs one library.
buildFrom() {
  local name=$1 src=$2
  shift 2
  stage "$name configure" "" cmake -S "$src" -B "$cache/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  stage "$name build" "$name" cmake --build "$cache/build-$name" -j "$jobs"
  stage "$name install" "" cmake --install "$cache/build-$name"
}
buildFrom SDL3 "$(find "$cache/src" -maxdepth 1 -type d -name 'libsdl3-*' | head -n1)" \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_INSTALL_TESTS=OFF -DSDL_WAYLAND=OFF
buildFrom cpr "$(find "$cache/src" -maxdepth 1 -type d -name 'cpr-*' | head -n1)" \
  -DCPR_USE_SYSTEM_CURL=ON -DBUILD_SHARED_LIBS=OFF -DCPR_BUILD_TESTS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON

# Dear ImGui is compiled by our own CMake from its unpacked source.
imguiSrc=$(find "$cache/src" -maxdepth 1 -type d -name 'imgui-*' | head -n1)
mkdir -p "$prefix/src"
rm -rf "$prefix/src/imgui"
cp -r "$imguiSrc" "$prefix/src/imgui"

rm -rf "$cache/build-SDL3" "$cache/build-cpr"
touch "$stamp"
log "done"
echo "$prefix"
