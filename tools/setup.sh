#!/usr/bin/env bash
# Installs everything the build needs, idempotently: Debian packages, then SDL3,
# Dear ImGui and cpr built from Debian's source packages into a cached prefix.
# Prints the prefix folder as its last line.
set -euo pipefail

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

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  asRoot apt-get update -qq
  asRoot env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

cache="${XDG_CACHE_HOME:-$HOME/.cache}/velmora-deps/sdl3-${SDL_VERSION}_imgui-${IMGUI_VERSION}_cpr-${CPR_VERSION}"
prefix="$cache/prefix"
stamp="$cache/done"
if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

log "building SDL3, Dear ImGui and cpr into $cache (once per machine)"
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
apt-get "${aptOpts[@]}" update -qq >&2
(cd "$cache/src" && apt-get "${aptOpts[@]}" source --download-only -qq \
  "libsdl3=$SDL_VERSION" "imgui=$IMGUI_VERSION" "cpr=$CPR_VERSION" >&2)
(cd "$cache/src" && for dsc in *.dsc; do dpkg-source --no-check -x "$dsc" >&2; done)

jobs=$(nproc)
sdlSrc=$(find "$cache/src" -maxdepth 1 -type d -name 'libsdl3-*' | head -n1)
cmake -S "$sdlSrc" -B "$cache/build-sdl" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF \
  -DSDL_EXAMPLES=OFF -DSDL_INSTALL_TESTS=OFF -DSDL_WAYLAND=OFF >&2
cmake --build "$cache/build-sdl" -j "$jobs" >&2
cmake --install "$cache/build-sdl" >&2

cprSrc=$(find "$cache/src" -maxdepth 1 -type d -name 'cpr-*' | head -n1)
cmake -S "$cprSrc" -B "$cache/build-cpr" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCPR_USE_SYSTEM_CURL=ON -DBUILD_SHARED_LIBS=OFF \
  -DCPR_BUILD_TESTS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON >&2
cmake --build "$cache/build-cpr" -j "$jobs" >&2
cmake --install "$cache/build-cpr" >&2

# Dear ImGui is compiled by our own CMake from its unpacked source.
imguiSrc=$(find "$cache/src" -maxdepth 1 -type d -name 'imgui-*' | head -n1)
mkdir -p "$prefix/src"
rm -rf "$prefix/src/imgui"
cp -r "$imguiSrc" "$prefix/src/imgui"

rm -rf "$cache/build-sdl" "$cache/build-cpr"
touch "$stamp"
echo "$prefix"
