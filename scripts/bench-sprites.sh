#!/usr/bin/env bash
# The game's sprite frame next to the browser peer, in one run: N = 1,000, 10,000 and
# 50,000 sprites of one texture, all moving and turning every frame, at 750 x 1334. Ours:
# the game's script (under the runtime's jitless V8) writes the shared node arrays, then
# the render flow runs and submits. The peer: PixiJS in headless Chromium
# (/work/shared/peers/pixi), with its JIT and with `--js-flags=--jitless`, update +
# render. Prints the game thread's CPU ms per frame (with Mesa's GL
# thread, which the runtime turns on, and with it turned off; the median of three runs
# each), draw calls, allocations per frame, both ratios
# and the load average around each part.
# Needs chromium and npm once; never run by ctest.
#   scripts/bench-sprites.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
. "$here/scripts/bench-peer-common.sh"
prepare_peer_bench sprite_scene_benchmark
report=$(mktemp)
threaded=$(mktemp)
trap 'rm -f "$report" "$threaded" "$peer"/jit.jsonl "$peer"/jitless.jsonl' EXIT
# The engine writes its own lines to standard output: the results go to files of their own.
# Once as the runtime comes, with Mesa's GL thread running the driver beside the game's
# thread as Chromium's GPU process runs the peer's, and once with it turned off
# (mesa_glthread=false: the software driver shades the vertices inside the draw call, on
# the game's thread).
runs=(--benchmark_min_time=2 --benchmark_repetitions=3 --benchmark_out_format=json)
echo "load average before kite: $(cut -d' ' -f1-3 /proc/loadavg)"
build/bench/sprite_scene_benchmark "${runs[@]}" --benchmark_out="$threaded" >/dev/null 2>&1
mesa_glthread=false build/bench/sprite_scene_benchmark "${runs[@]}" --benchmark_out="$report" >/dev/null 2>&1
echo "load average before the peer: $(cut -d' ' -f1-3 /proc/loadavg)"
only='^moving/tex1/(1000|10000|50000)$'
(cd "$peer" && node bench.mjs --only "$only" --runs 1 --no-discard --startup-reps 1 --out jit.jsonl >/dev/null)
(cd "$peer" && node bench.mjs --only "$only" --runs 1 --no-discard --startup-reps 1 --js-flags --jitless \
  --out jitless.jsonl >/dev/null)
echo "load average after the peer: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$report" "$threaded" "$peer/jit.jsonl" "$peer/jitless.jsonl" <<'PY'
import json, sys
def ours(path):
    # The median of the repetitions where there are several, else the one run.
    runs = json.load(open(path))["benchmarks"]
    medians = [b for b in runs if b.get("aggregate_name") == "median"]
    return {int(b["name"].split("sprites:")[1].split("/")[0].split("_")[0]): b for b in (medians or runs)}
def peer(path):
    cases = [json.loads(line) for line in open(path) if line.strip()]
    return {c["n"]: c["updateRender"]["median"] for c in cases if c.get("type") == "case"}
jit, jitless = peer(sys.argv[3]), peer(sys.argv[4])
print("Moving sprites at 750 x 1334, ms per frame. kite: the game's thread, CPU time of the script's update,")
print("the render flow and the GL calls, median of three runs (wall time split into update and render beside")
print("it); the peer: update + renderer.render, median, on its page's clock.")
for title, path in (("As the runtime comes: Mesa's GL thread", sys.argv[2]),
                    ("mesa_glthread=false: vertices shaded inside the draw call", sys.argv[1])):
    runs = ours(path)
    print(f"\n{title}")
    print(f"{'N':>6} {'CPU':>8} {'wall':>8} {'update':>7} {'render':>7} {'draws':>5} {'allocs':>6} |"
          f" {'pixi JIT':>9} {'ratio':>6} | {'pixi jitless':>12} {'ratio':>6}")
    for n in sorted(runs):
        b = runs[n]
        cpu = b["cpuMs"]
        pj, pl = jit.get(n, float("nan")), jitless.get(n, float("nan"))
        print(f"{n:>6} {cpu:8.3f} {b['real_time']:8.3f} {b['updateMs']:7.3f} {b['renderMs']:7.3f} {b['draws']:5.0f}"
              f" {b['allocsPerFrame']:6.1f} | {pj:9.3f} {pj / cpu:5.2f}x | {pl:12.3f} {pl / cpu:5.2f}x")
print("\nratio = peer / kite CPU (above 1: kite is faster). Goals at 10,000: >= 3x against jitless, > 1x against JIT.")
PY
