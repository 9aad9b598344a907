# Sourced by the scripts that run a benchmark next to the browser peer: builds the
# benchmark binaries named by the arguments (RelWithDebInfo, in build/) and makes a copy of
# the peer (KITE_PIXI_PEER, else shared/peers/pixi beside the checkout) in build/pixi-peer
# with its packages installed; sets $peer to that folder. Needs chromium and npm once.
prepare_peer_bench() {
  "$here/scripts/setup.sh" >/dev/null
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target "$@" -j "$(nproc)" >/dev/null
  command -v chromium >/dev/null || apt-get install -y chromium >/dev/null
  local peer_src="${KITE_PIXI_PEER:-$here/../shared/peers/pixi}"
  peer="$here/build/pixi-peer"
  mkdir -p "$peer"
  cp "$peer_src/bench.mjs" "$peer_src/page.html" "$peer_src/package.json" "$peer_src/package-lock.json" "$peer/"
  if [ ! -d "$peer/node_modules" ]; then (cd "$peer" && npm ci --no-audit --no-fund --silent); fi
}
