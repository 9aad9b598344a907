#!/usr/bin/env bash
# `make bench`: every figure the README quotes against a peer, Kite and the peer in turns in
# one run, KITE_BENCH_REPS repetitions (5 unless set), printed as one table of ratios
# (min / median / max) with their goals and written, dated, to build/bench-results.md.
# KITE_BENCH_ONLY='spine|http' keeps some groups (see scripts/bench-table.py).
# The PixiJS peer is found at KITE_PIXI_PEER, else at shared/peers/pixi beside the checkout;
# its packages, Chromium and the other peers' packages are set up here when missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
. "$here/scripts/bench-peer-common.sh"
prepare_peer_bench peer_scene_benchmark sprite_scene_benchmark spine_render_bench websocket_benchmark \
  http_client_benchmark dragonbones_display_bench startup_benchmark kite-player
# The copy of the peer also takes 100,000 sprites, the largest static scene of the table.
sed -i 's/^const NS = \[1000, 10000, 50000\];/const NS = [1000, 10000, 50000, 100000];/' "$peer/bench.mjs"
if [ ! -d tools/spine-peer/node_modules ]; then (cd tools/spine-peer && npm ci --no-audit --no-fund --silent); fi
exec python3 "$here/scripts/bench-table.py"
