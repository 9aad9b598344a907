#!/usr/bin/env bash
# Installs everything Kite needs to build and test on a fresh Debian 12 machine.
# Idempotent: a second run only checks what is already there.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps_dir="$here/.deps"
sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi

packages=(
  build-essential cmake ninja-build pkg-config python3 xxd
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libx11-dev xvfb xauth
  libopenal-dev libcurl4-openssl-dev libsqlite3-dev
  # audio and video decoding, and the CLI that makes the audio and video test files and runs next to the benchmark
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libswscale-dev ffmpeg
  libfreetype-dev libfontconfig-dev libcairo2-dev fonts-dejavu-core
  # the host view toolkit draws and measures its text with Pango; the SDK screens show Chinese
  libpango1.0-dev fonts-wqy-microhei
  # the web view's browser engine: WPE WebKit, headless through the fdo view backend
  libwpewebkit-1.1-dev libwpebackend-fdo-1.0-dev libwpe-1.0-dev libwayland-dev
  libpng-dev libjpeg62-turbo-dev libwebp-dev libtiff-dev
  zlib1g-dev libminizip-dev libtinyxml2-dev rapidjson-dev libssl-dev uthash-dev
  # the tools the hot-update benchmark runs next to, and packs its package with
  curl zip unzip
  # the particle benchmark's peer, run under xvfb-run
  love
  # the browser the Spine scene benchmark's peer (pixi.js with its Spine plugin) runs in
  chromium
  # the test CA of the WebSocket TLS tests
  openssl
  # the fuzz harnesses (scripts/fuzz.sh): clang and its libFuzzer runtime
  clang libclang-rt-14-dev
  # runtime libraries of the unpacked libnode108
  libuv1 libicu72 libc-ares2 libnghttp2-14 libbrotli1
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# V8 comes from Debian's libnode108/libnode-dev. They cannot be installed next to
# the machine's Node.js, so they are unpacked into a private folder instead.
v8_root="$deps_dir/libnode"
if [ ! -f "$v8_root/usr/include/node/v8.h" ] || [ ! -e "$v8_root/usr/lib/x86_64-linux-gnu/libnode.so" ]; then
  if [ -f /usr/include/node/v8.h ] && [ -e /usr/lib/x86_64-linux-gnu/libnode.so ]; then
    echo "setup: using the system's libnode-dev"
  else
    echo "setup: fetching libnode108 and libnode-dev"
    tmp="$(mktemp -d)"
    chmod 777 "$tmp"
    (cd "$tmp" && apt-get download libnode108 libnode-dev >/dev/null 2>&1) || {
      $sudo_cmd apt-get update -qq
      (cd "$tmp" && apt-get download libnode108 libnode-dev)
    }
    rm -rf "$v8_root"
    mkdir -p "$v8_root"
    for deb in "$tmp"/*.deb; do dpkg-deb -x "$deb" "$v8_root"; done
    rm -rf "$tmp"
  fi
fi
# Node packages pinned by a folder's package-lock.json, installed again only when the lock
# changes: npm_install_pinned DIR WHAT [npm ci flags...]
npm_install_pinned() {
  local dir="$1" what="$2"
  shift 2
  local stamp="$dir/node_modules/.kite-installed-lock.json"
  if ! cmp -s "$dir/package-lock.json" "$stamp" 2>/dev/null; then
    echo "setup: installing $what (npm ci)"
    (cd "$dir" && npm ci "$@" --no-audit --no-fund --silent)
    cp "$dir/package-lock.json" "$stamp"
  fi
}
if command -v npm >/dev/null 2>&1; then
  # The WebSocket tests' peers run on the machine's Node.js with the ws package.
  npm_install_pinned "$here/tests/network/ws-peer" "the WebSocket test peer"
  # The Socket.IO peers (socket.io 1.7.4 and 0.9.19 under npm aliases); install scripts
  # stay off: 0.9's optional native WebSocket build is not needed, its JavaScript path serves.
  npm_install_pinned "$here/tests/network/sio-peer" "the Socket.IO test peers" --ignore-scripts
  # The DragonBones oracle the runtime and display benchmarks time next to ours and the
  # differential fuzzer plays beside ours (ctest's dragonbones_peer_fuzz; the other tests read
  # its committed outputs).
  npm_install_pinned "$here/tools/dragonbones-peer" "the DragonBones oracle" --ignore-scripts
  # The Spine 3.8 reference runtime the differential fuzzer plays beside ours (ctest's
  # spine_peer_fuzz; the Spine tests read its committed outputs).
  npm_install_pinned "$here/tools/spine-peer" "the Spine reference runtime" --ignore-scripts
  # The TypeScript compiler that checks the generated declarations (test tooling only).
  npm_install_pinned "$here/tests/types" "the TypeScript compiler of the declaration tests" --ignore-scripts
else
  echo "setup: no npm; the WebSocket and Socket.IO suites that need the Node peers, and the declaration checks, will not run" >&2
fi
echo "setup: ready"
