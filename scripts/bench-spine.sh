#!/usr/bin/env bash
# The Spine runtime's frame cost next to the reference JavaScript runtime, in one run:
# 100 benchmark skeletons (a root and 6 chains of 10 bones), 600 frames of 1/60 s, each
# frame: animation state update and apply, world transform, world vertices of every slot.
# Prints microseconds per skeleton-frame for ours (skeletons in step, and out of step as in
# a game), the reference with its JIT and with `node --jitless`, and the ratios; then the
# load time of the benchmark skeleton and the generated fixture from JSON and from the
# binary, ours next to the reference's readers; then
# the skeleton renderer's frame (spine_render_bench: 100, 500 and 1,000 skeletons in step and
# 100 out of step, update and render into the middleware buffers, without and with the GL upload)
# next to the reference's loop and to ours at the same number of skeletons and step (and at
# 100 in step); the same frame taken in turns with our loop in one process, whose ratio
# does not move with the machine's speed between benchmarks; then
# cache mode (spine_cache_bench: 100 and 1,000 players sharing one cache, update and render
# once every frame is baked; the baking per frame next to the renderer's real-time frame, in
# step and out of step, also taken in turns with it in one process, pair by pair; the memory
# of the baked frames per cached second); last, the reference's loop and our renderer's frame
# at 100, 500 and 1,000 skeletons in step, taken in turns (reference, then ours)
# SPINE_BENCH_TURNS times (5 unless set), with the min, median and max of the ratio of each
# pair per number.
# Needs npm once (tools/spine-peer); never run by ctest.
#   scripts/bench-spine.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
"$here/scripts/setup.sh" >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target spine_runtime_bench spine_render_bench spine_cache_bench -j "$(nproc)" >/dev/null
fixtures="$here/tests/spine/runtime/fixtures"
if [ ! -d tools/spine-peer/node_modules ]; then (cd tools/spine-peer && npm ci --no-audit --no-fund --silent); fi
report=$(mktemp)
render_report=$(mktemp)
cache_report=$(mktemp)
# The GL device logs to stdout, so the results go to files of their own.
build/bench/spine_runtime_bench --benchmark_out="$report" --benchmark_out_format=json --benchmark_min_time=1 >/dev/null 2>&1
build/bench/spine_render_bench --benchmark_out="$render_report" --benchmark_out_format=json --benchmark_min_time=1 >/dev/null 2>&1
build/bench/spine_cache_bench --benchmark_out="$cache_report" --benchmark_out_format=json --benchmark_min_time=1 >/dev/null 2>&1
peer() { (cd tools/spine-peer && node "$@" 2>/dev/null); }
# The reference's loop at each number of skeletons and step the renderer rows use: 100 in
# step (the frame the goals name), 500 and 1,000 in step, 100 out of step.
peer_loop() { peer peer.mjs bench "$fixtures/benchmark.json" "$fixtures/benchmark.atlas" "$@" | awk '{print $2}'; }
frame_jit=$(peer_loop)
frame_jit_500=$(peer_loop --skeletons 500)
frame_jit_1000=$(peer_loop --skeletons 1000)
frame_jit_apart=$(peer_loop --stagger 0.0137)
frame_jitless=$(peer --jitless peer.mjs bench "$fixtures/benchmark.json" "$fixtures/benchmark.atlas" | awk '{print $2}')
load_benchmark=$(peer peer.mjs bench-load "$fixtures/benchmark" "$fixtures/benchmark.atlas" | awk '{printf "%s ", $2}')
load_generated=$(peer peer.mjs bench-load "$fixtures/generated" "$fixtures/showcase.atlas" | awk '{printf "%s ", $2}')
python3 - "$report" "$frame_jit" "$frame_jitless" "$load_benchmark" "$load_generated" "$render_report" "$cache_report" \
  "$frame_jit_500" "$frame_jit_apart" "$frame_jit_1000" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
frame = runs["SpineFrames/min_time:1.000"]
ours = frame["us_per_skeleton_frame"]
jit, jitless = float(sys.argv[2]), float(sys.argv[3])
print("Frame (100 skeletons, state update, apply, world transform, world vertices), us per skeleton-frame:")
print(f"  kite runtime           {ours:9.3f}   ({frame['allocations_per_frame']:g} allocations per frame)")
print(f"  reference, JIT         {jit:9.3f}   ratio {jit / ours:5.2f}x")
print(f"  reference, --jitless   {jitless:9.3f}   ratio {jitless / ours:5.2f}x")
apart = runs["SpineFramesOutOfStep/min_time:1.000"]
apart_us = apart["us_per_skeleton_frame"]
print("Same frame, skeletons out of step (track i started i x 13.7 ms later), us per skeleton-frame:")
print(f"  kite runtime           {apart_us:9.3f}   ({apart['allocations_per_frame']:g} allocations per frame)")
print(f"  reference, JIT         {jit:9.3f}   ratio {jit / apart_us:5.2f}x")
print(f"  reference, --jitless   {jitless:9.3f}   ratio {jitless / apart_us:5.2f}x")
print("Load from memory, us per load:")
for name, peer in (("benchmark", sys.argv[4]), ("generated", sys.argv[5])):
    peer_json, peer_skel = (float(v) for v in peer.split())
    json_us = runs[f"SpineLoad/{name}_json"]["us_per_load"]
    skel_us = runs[f"SpineLoad/{name}_skel"]["us_per_load"]
    print(f"  {name:10s} kite JSON {json_us:9.1f}  kite binary {skel_us:9.1f} (binary/JSON {skel_us / json_us:4.2f})")
    print(f"  {'':10s} reference JSON {peer_json:9.1f} (ratio {peer_json / json_us:5.2f}x)  binary {peer_skel:9.1f} (ratio {peer_skel / skel_us:5.2f}x)")
# The runtime loop and the reference's at each number of skeletons and step the renderer
# rows use.
loops = {("in", 100): ours, ("in", 500): runs["SpineFramesOf/500/min_time:1.000"]["us_per_skeleton_frame"],
         ("in", 1000): runs["SpineFramesOf/1000/min_time:1.000"]["us_per_skeleton_frame"], ("out", 100): apart_us}
peers = {("in", 100): jit, ("in", 500): float(sys.argv[8]), ("in", 1000): float(sys.argv[10]),
         ("out", 100): float(sys.argv[9])}
print("Runtime loop and reference JIT loop, us per skeleton-frame:")
for (step, count), us in loops.items():
    print(f"  {count:4d} skeletons, {step + ' step':11s} kite {us:9.3f}  reference JIT {peers[(step, count)]:9.3f}")
def kind(name):
    parts = name.split("/")
    return ("out" if "out_of_step" in parts[1] else "in", int(parts[2]))
print("Skeleton renderer frame (update and render into the mesh buffers), us per skeleton-frame;")
print("  'reference JIT / this' and 'this / loop' divide by the loops at the row's own number of")
print("  skeletons and step; 'this / 100-skeleton loop' by the loop at 100 in step:")
render_all = json.load(open(sys.argv[6]))["benchmarks"]
for run in render_all:
    if not run["name"].startswith("SpineRender/"):
        continue
    us = run["us_per_skeleton_frame"]
    key = kind(run["name"])
    print(f"  {run['name']:38s} {us:9.3f}  batches/skeleton {run['batches_per_skeleton']:g}  "
          f"allocations/frame {run['allocations_per_frame']:g}  reference JIT / this {peers[key] / us:5.2f}x (goal >= 3)  "
          f"this / loop {us / loops[key]:5.2f}x (goal <= 1.5)  this / 100-skeleton loop {us / ours:5.2f}x")
print("The same frame (buffers only) in turns with the runtime loop, 60 frames each, in one")
print("process: the ratio at one machine speed, us per skeleton-frame:")
for run in render_all:
    if not run["name"].startswith("SpineRenderOverLoop/"):
        continue
    key = kind(run["name"])
    render_us = run["render_us_per_skeleton_frame"]
    print(f"  {run['name']:38s} renderer {render_us:9.3f}  loop {run['loop_us_per_skeleton_frame']:9.3f}  "
          f"renderer / loop {run['render_over_loop']:5.2f}x (goal <= 1.5)  "
          f"reference JIT / renderer {peers[key] / render_us:5.2f}x (goal >= 3)")
render_runs = {r["name"]: r for r in json.load(open(sys.argv[6]))["benchmarks"]}
real_time = next(r for n, r in render_runs.items() if n.startswith("SpineRender/buffers/100"))["us_per_skeleton_frame"]
real_time_apart = next(r for n, r in render_runs.items()
                       if n.startswith("SpineRender/buffers_out_of_step/100"))["us_per_skeleton_frame"]
print("Cache mode (players sharing one cache of the benchmark skeleton), us per skeleton-frame:")
for run in json.load(open(sys.argv[7]))["benchmarks"]:
    if run["name"].startswith("SpineCachePlayback"):
        us = run["us_per_skeleton_frame"]
        print(f"  {run['name']:38s} {us:9.3f} (goal <= 2)  allocations/frame {run['allocations_per_frame']:g}  "
              f"reference JIT / this {jit / us:5.2f}x (goal >= 7)")
    elif run["name"].startswith("SpineCacheBaking"):
        us = run["us_per_baked_frame"]
        print(f"  baking, us per frame {us:9.3f}  / real-time renderer frame in step {us / real_time:5.2f}x, "
              f"out of step {us / real_time_apart:5.2f}x (separate runs; the goal is held to the pairs below)")
        print(f"  baked frames {run['frames']:g}, bytes per frame {run['bytes_per_frame']:.0f}, "
              f"bytes per cached second {run['bytes_per_cached_second']:.0f}")
    else:
        # In step, one skeleton's timelines interpolate for all 100: no baked frame shares that.
        goal = "(goal <= 1.5)" if "out_of_step" in run["name"] else "(for reference: keys interpolated once for all)"
        print(f"  {run['name']:38s} taken in turns, median of {run['pairs']:g} pairs: baking, us per frame "
              f"{run['us_per_baked_frame']:9.3f}  real-time frame {run['real_time_us_per_skeleton_frame']:9.3f}  "
              f"baking / real time {run['baking_over_real_time']:5.2f}x {goal}")
PY
rm -f "$report" "$render_report" "$cache_report"
# The goal's figure, update and render into the buffers against the reference's loop, with
# the two sides in turns so that a change in the machine's speed reaches both alike.
turns=$(mktemp)
for turn in $(seq "${SPINE_BENCH_TURNS:-5}"); do
  for count in 100 500 1000; do
    reference=$(peer_loop --skeletons "$count")
    build/bench/spine_render_bench --benchmark_filter="^SpineRender/buffers/$count/" --benchmark_min_time=1 \
      --benchmark_out="$render_report" --benchmark_out_format=json >/dev/null 2>&1
    ours=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["benchmarks"][0]["us_per_skeleton_frame"])' \
      "$render_report")
    echo "$count $reference $ours" >>"$turns"
  done
done
python3 - "$turns" <<'PY'
import statistics, sys
pairs = {}
for line in open(sys.argv[1]):
    count, reference, ours = line.split()
    pairs.setdefault(int(count), []).append((float(reference), float(ours)))
print("Renderer frame (update and render into the buffers) against the reference JIT loop, in turns,")
print("us per skeleton-frame as min / median / max, and the ratio of each pair (goal >= 5):")
for count, taken in sorted(pairs.items()):
    reference = [r for r, _ in taken]
    ours = [o for _, o in taken]
    ratios = [r / o for r, o in taken]
    def three(values, form):
        return " / ".join(form.format(v) for v in (min(values), statistics.median(values), max(values)))
    print(f"  {count:5d} skeletons, {len(taken)} turns  reference {three(reference, '{:7.3f}')}  "
          f"kite {three(ours, '{:6.3f}')}  ratio {three(ratios, '{:5.2f}')}x")
PY
rm -f "$turns" "$render_report"
