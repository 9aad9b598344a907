#!/usr/bin/env bash
# The Spine runtime's frame cost next to the reference JavaScript runtime, in one run:
# 100 benchmark skeletons (a root and 6 chains of 10 bones), 600 frames of 1/60 s, each
# frame: animation state update and apply, world transform, world vertices of every slot.
# Prints microseconds per skeleton-frame for ours, the reference with its JIT and with
# `node --jitless`, and the ratios. Needs npm once (tools/spine-peer); never run by ctest.
#   scripts/bench-spine.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
"$here/scripts/setup.sh" >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target spine_runtime_bench -j "$(nproc)" >/dev/null
fixtures="$here/tests/spine/runtime/fixtures"
if [ ! -d tools/spine-peer/node_modules ]; then (cd tools/spine-peer && npm ci --no-audit --no-fund --silent); fi
ours=$(build/bench/spine_runtime_bench --benchmark_format=json --benchmark_min_time=1 2>/dev/null |
  python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print("%.3f %g" % (b["us_per_skeleton_frame"], b["allocations_per_frame"]))')
ours_us=${ours% *}
allocations=${ours#* }
peer_jit=$(cd tools/spine-peer && node peer.mjs bench "$fixtures/benchmark.json" "$fixtures/benchmark.atlas" 2>/dev/null | awk '{print $2}')
peer_jitless=$(cd tools/spine-peer && node --jitless peer.mjs bench "$fixtures/benchmark.json" "$fixtures/benchmark.atlas" 2>/dev/null | awk '{print $2}')
python3 - "$ours_us" "$allocations" "$peer_jit" "$peer_jitless" <<'PY'
import sys
ours, allocations, jit, jitless = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
print(f"kite spine runtime:        {ours:8.3f} us per skeleton-frame ({allocations:g} allocations per frame)")
print(f"reference runtime (JIT):   {jit:8.3f} us per skeleton-frame   ratio {jit / ours:5.2f}x")
print(f"reference runtime (no JIT):{jitless:8.3f} us per skeleton-frame   ratio {jitless / ours:5.2f}x")
PY
