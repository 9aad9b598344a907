#!/usr/bin/env bash
# The game's sprite frame next to the browser peer, in one run: N = 1,000, 10,000 and
# 50,000 sprites of one texture, all moving and turning every frame, at 750 x 1334. Ours:
# the game's script (under the runtime's jitless V8) writes the shared node arrays, then
# the render flow runs and submits. The peer: PixiJS in headless Chromium
# (/work/shared/peers/pixi), with its JIT and with `--js-flags=--jitless`, update +
# render. Prints ms per frame, draw calls, allocations per frame and both ratios.
# Needs chromium and npm once; never run by ctest.
#   scripts/bench-sprites.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
"$here/scripts/setup.sh" >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target sprite_scene_benchmark -j "$(nproc)" >/dev/null
command -v chromium >/dev/null || apt-get install -y chromium >/dev/null
peer_src="${KITE_PIXI_PEER:-/work/shared/peers/pixi}"
peer="$here/build/pixi-peer"
mkdir -p "$peer"
cp "$peer_src/bench.mjs" "$peer_src/page.html" "$peer_src/package.json" "$peer_src/package-lock.json" "$peer/"
if [ ! -d "$peer/node_modules" ]; then (cd "$peer" && npm ci --no-audit --no-fund --silent); fi
report=$(mktemp)
trap 'rm -f "$report" "$peer"/jit.jsonl "$peer"/jitless.jsonl' EXIT
# The engine writes its own lines to standard output: the results go to a file of their own.
build/bench/sprite_scene_benchmark --benchmark_min_time=2 --benchmark_out="$report" --benchmark_out_format=json \
  >/dev/null 2>&1
only='^moving/tex1/(1000|10000|50000)$'
(cd "$peer" && node bench.mjs --only "$only" --runs 1 --no-discard --startup-reps 1 --out jit.jsonl >/dev/null)
(cd "$peer" && node bench.mjs --only "$only" --runs 1 --no-discard --startup-reps 1 --js-flags --jitless \
  --out jitless.jsonl >/dev/null)
python3 - "$report" "$peer/jit.jsonl" "$peer/jitless.jsonl" <<'PY'
import json, sys
ours = {int(b["name"].split("sprites:")[1].split("/")[0]): b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def peer(path):
    cases = [json.loads(line) for line in open(path) if line.strip()]
    return {c["n"]: c for c in cases if c.get("type") == "case"}
jit, jitless = peer(sys.argv[2]), peer(sys.argv[3])
print("Moving sprites at 750 x 1334, ms per frame on the main thread's clock (script update + render flow + submit;")
print("the peer: update + renderer.render, median):")
print(f"{'N':>6} {'kite':>9} {'update':>7} {'render':>7} {'draws':>5} {'allocs':>6} | {'pixi JIT':>9} {'ratio':>6} |"
      f" {'pixi jitless':>12} {'ratio':>6}")
for n in sorted(ours):
    b = ours[n]
    ms = b["real_time"]
    pj = jit[n]["updateRender"]["median"] if n in jit else float("nan")
    pl = jitless[n]["updateRender"]["median"] if n in jitless else float("nan")
    print(f"{n:>6} {ms:9.3f} {b['updateMs']:7.3f} {b['renderMs']:7.3f} {b['draws']:5.0f} {b['allocsPerFrame']:6.1f} |"
          f" {pj:9.3f} {pj / ms:5.2f}x |"
          f" {pl:12.3f} {pl / ms:5.2f}x")
print("update: the game's script; render: the render flow and the GL calls, Mesa's software driver")
print("shading the vertices inside the draw call (the peer's driver works in Chromium's GPU process).")
print("ratio = peer / kite (above 1: kite is faster). Goals at 10,000: >= 3x against jitless, > 1x against JIT.")
PY
