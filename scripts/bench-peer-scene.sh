#!/usr/bin/env bash
# The browser peer's sprite scene, ours next to PixiJS in one run: 750 x 1334, N = 1,000,
# 10,000 and 50,000 textured 64 x 64 sprites, static or all moving, one texture, an atlas of
# eight frames or eight separate textures. Ours: build/bench/peer_scene_benchmark (three
# repetitions, medians), natively driven, with the GL entry points stubbed ("cpu", and of
# that the render flow alone, without the move loop that stands in for the game: "flow"), with
# glFinish ("finish") and with rasterisation discarded ("discard"), and the minimal direct GL
# loop that is the limit of this GL. The peer: `node bench.mjs --angle gles-egl` of
# shared/peers/pixi (ANGLE on the same Mesa llvmpipe). Prints ms per frame and the ratios
# kite / peer (below 1: kite is faster) and kite / direct, with the load average.
# Needs chromium and npm once; never run by ctest.
#   scripts/bench-peer-scene.sh                    # every case (the peer takes ~30 min)
#   PEER_ONLY='/10000$' KITE_FILTER='sprites:10000/' scripts/bench-peer-scene.sh
#       (a regex over the peer's motion/tex/N; a --benchmark_filter for ours)
#   PEER_RESULTS=peer.jsonl scripts/bench-peer-scene.sh
#       (the JSON lines of an earlier `node bench.mjs --angle gles-egl --out peer.jsonl`
#       instead of running the peer again: the ratios are then not of one run)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
. "$here/scripts/bench-peer-common.sh"
prepare_peer_bench peer_scene_benchmark
only="${PEER_ONLY:-}"
ours=$(mktemp)
trap 'rm -f "$ours" "$peer"/peer-scene.jsonl' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
# The engine writes its own lines to standard output: the results go to a file of their own.
build/bench/peer_scene_benchmark --benchmark_min_time=0.3 --benchmark_repetitions=3 ${KITE_FILTER:+--benchmark_filter="$KITE_FILTER"} \
  --benchmark_out="$ours" --benchmark_out_format=json >/dev/null 2>&1
if [ -n "${PEER_RESULTS:-}" ]; then
  cp "$PEER_RESULTS" "$peer/peer-scene.jsonl"
else
  (cd "$peer" && node bench.mjs --angle gles-egl --runs 1 --startup-reps 1 ${only:+--only "$only"} \
    --out peer-scene.jsonl >/dev/null)
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
python3 - "$ours" "$peer/peer-scene.jsonl" "$load_before" "$load_after" "$only" <<'PY'
import json, re, statistics, sys
from collections import defaultdict
texs = {0: "tex1", 1: "atlas8", 2: "sep8"}
figures = {0: "cpu", 1: "finish", 2: "discard"}
runs = defaultdict(list)
flows = defaultdict(list)
counters = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration" or "error_occurred" in b and b["error_occurred"]:
        continue
    name, args = b["run_name"].split("/", 1)
    values = dict(part.split(":") for part in args.split("/") if ":" in part)
    n, motion = int(values["sprites"]), "moving" if values["moving"] == "1" else "static"
    key = (name, motion, texs[int(values["tex"])], n, figures[int(values["figure"])])
    runs[key].append(b["real_time"])
    if "renderMs" in b:
        flows[key].append(b["renderMs"])
    counters[key] = b
median = {k: statistics.median(v) for k, v in runs.items()}
peer = {}
for line in open(sys.argv[2]):
    c = json.loads(line)
    if c.get("type") == "case":
        peer[(c["motion"], c["tex"], c["n"], c["raster"])] = c
only = re.compile(sys.argv[5] or "")
print(f"ms per frame, medians; load average {sys.argv[3]} before, {sys.argv[4]} after.")
print("kite: cpu = GL stubbed (own cost), flow = its render flow alone (cpu without the move loop),")
print("      finish = real GL + glFinish, discard = the same without fill;")
print("peer: cpu = update + render, finish = + readPixels of 1 pixel, discard = that with RASTERIZER_DISCARD.")
print("ratio = kite / peer (below 1: kite is faster); direct = minimal GL loop (one buffer, one program, one draw).")
head = (f"{'case':<20} {'cpu':>7} {'flow':>6} {'peer':>7} {'ratio':>6} | {'finish':>7} {'peer':>7} {'ratio':>6} {'direct':>7} {'/dir':>5}"
        f" | {'discard':>7} {'peer':>7} {'ratio':>6} | {'draws':>6} {'upload':>9} {'allocs':>6}")
print(head)
for motion in ("static", "moving"):
    for tex in ("tex1", "atlas8", "sep8"):
        for n in (1000, 10000, 50000):
            if not only.search(f"{motion}/{tex}/{n}"):
                continue
            k = lambda f: median.get(("BM_PeerScene", motion, tex, n, f), float("nan"))
            d = median.get(("BM_DirectGL", motion, "tex1", n, "finish"), float("nan")) if tex != "sep8" else float("nan")
            pf, pd = peer.get((motion, tex, n, "full")), peer.get((motion, tex, n, "discard"))
            pc = pf["updateRender"]["median"] if pf else float("nan")
            pw = pf["withFinish"]["median"] if pf else float("nan")
            pdw = pd["withFinish"]["median"] if pd else float("nan")
            c = counters.get(("BM_PeerScene", motion, tex, n, "cpu"), {})
            flow = statistics.median(flows[("BM_PeerScene", motion, tex, n, "cpu")] or [float("nan")])
            print(f"{motion + '/' + tex + '/' + str(n):<20} {k('cpu'):7.3f} {flow:6.3f} {pc:7.3f} {k('cpu') / pc:6.2f} |"
                  f" {k('finish'):7.3f} {pw:7.3f} {k('finish') / pw:6.2f} {d:7.3f} {k('finish') / d:5.2f} |"
                  f" {k('discard'):7.3f} {pdw:7.3f} {k('discard') / pdw:6.2f} |"
                  f" {c.get('draws', float('nan')):6.0f} {c.get('uploadBytes', float('nan')):9.0f}"
                  f" {c.get('allocsPerFrame', float('nan')):6.2f}")
print("Goals: moving/tex1/10000 cpu ratio <= 0.33; static/tex1/10000 cpu <= 0.26 ms; moving/tex1/50000 flow <= 4 ms;")
print("finish within 1.2x of direct; allocs 0 (the cpu figure counts only the runtime's own calls).")
PY
