#!/usr/bin/env bash
# The Spine benchmark scene in the player, headless, next to the same scene in Debian's
# Chromium with pixi.js 7 and its Spine 3.8 plugin (WebGL on SwiftShader, the JIT on), in one
# run: 100 and 500 skeletons of the benchmark fixture on a 750 x 1334 screen, each frame
# every skeleton advanced by 1/60 s and the frame rendered. Ours: real time and cached, each
# skeleton drawn on its own and batched in world space (spine_scene_bench: the render flow's
# update, middleware render, node walk and draw submission, timed by the game); theirs:
# every skeleton's update and the stage's render, timed by the page. Prints microseconds
# per frame, the same less the empty scene (what the skeletons cost), the browser's over
# ours (goals: real time at least 3, cached at least 5) and our heap allocations per frame
# after the warm-up (goal 0), with and without those of the GL driver.
# Needs npm once (bench/spine/browser) and /usr/bin/chromium (scripts/setup.sh); never run
# by ctest.
#   scripts/bench-spine-scene.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
"$here/scripts/setup.sh" >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target spine_scene_bench -j "$(nproc)" >/dev/null
if [ ! -d bench/spine/browser/node_modules ]; then
  (cd bench/spine/browser && npm ci --no-audit --no-fund --silent)
fi
report=$(mktemp)
browser=$(mktemp)
trap 'rm -f "$report" "$browser"' EXIT
build/bench/spine_scene_bench --benchmark_out="$report" --benchmark_out_format=json >/dev/null 2>&1
(cd bench/spine/browser && node bench.mjs "$here/tests/spine/runtime/fixtures" --counts 0,100,500 \
  --width 750 --height 1334 --warmup 120 --frames 600) > "$browser"
python3 - "$report" "$browser" <<'PY'
import json, sys
ours = {}
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    kind, count = run["name"].split("/")[1:3]
    ours[(kind, int(count))] = run
theirs = {}
for line in open(sys.argv[2]):
    words = line.split()
    if words and words[0] == "browser":
        theirs[int(words[1])] = float(words[3])
empty = ours[("empty", 0)]
print("Spine scene, 750 x 1334, us per frame (less the empty scene: what the skeletons cost)")
print(f"  empty scene: player {empty['us_per_frame']:9.1f}   browser {theirs[0]:9.1f}")
goals = {"real_time": 3, "real_time_batched": 3, "cached": 5, "cached_batched": 5}
for kind in ("real_time", "real_time_batched", "cached", "cached_batched"):
    for count in (100, 500):
        run = ours[(kind, count)]
        frame, net = run["us_per_frame"], run["us_per_frame"] - empty["us_per_frame"]
        browser, browser_net = theirs[count], theirs[count] - theirs[0]
        spine_allocations = run["allocations_outside_gl_driver_per_frame"] - empty["allocations_outside_gl_driver_per_frame"]
        print(f"  {kind:18s} {count:4d}: player {frame:9.1f} ({net:9.1f})   browser {browser:9.1f} ({browser_net:9.1f})   "
              f"browser/player {browser / frame:5.2f}x ({browser_net / net:5.2f}x, goal >= {goals[kind]})   "
              f"allocations/frame {run['allocations_per_frame']:.1f}, outside the GL driver "
              f"{run['allocations_outside_gl_driver_per_frame']:.1f}, less the empty scene's {spine_allocations:.1f} (goal 0)")
PY
