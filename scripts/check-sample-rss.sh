#!/bin/bash
# Runs the sample game for many frames back to back and checks that its resident memory
# stays flat once it has warmed up: the largest resident size after the warm-up may pass
# the size at the end of the warm-up by at most the allowance.
#
#   scripts/check-sample-rss.sh [FRAMES] [WARM_UP_FRAMES] [ALLOWANCE_KB]
#
# Defaults: 60000 frames, 6000 of warm-up, 2048 kB. Needs build/bin/kite-player. Exits 0
# when the memory held, 1 when it grew past the allowance, 2 when the run failed.
set -u
here="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-60000}"
warm_up="${2:-6000}"
allowance_kb="${3:-2048}"
player="$here/build/bin/kite-player"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

"$player" "$here/games/sample" --frames "$frames" --fps 0 > "$log" 2>&1 &
pid=$!
base_kb=""
peak_kb=0
# The game logs "sample: N frames" every 60 frames; the resident size is read beside it.
while kill -0 "$pid" 2> /dev/null; do
    sleep 1
    rss_kb="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2> /dev/null)"
    done_frames="$(grep -ao 'sample: [0-9]* frames' "$log" | tail -1 | awk '{print $2}')"
    [ -z "$rss_kb" ] || [ -z "$done_frames" ] && continue
    if [ "$done_frames" -lt "$warm_up" ]; then continue; fi
    [ -z "$base_kb" ] && base_kb="$rss_kb"
    [ "$rss_kb" -gt "$peak_kb" ] && peak_kb="$rss_kb"
done
wait "$pid"
status=$?
if [ "$status" -ne 0 ] || [ -z "$base_kb" ]; then
    echo "check-sample-rss: the run failed (status $status) or ended before the warm-up" >&2
    exit 2
fi
growth_kb=$((peak_kb - base_kb))
echo "check-sample-rss: $frames frames, resident $base_kb kB after $warm_up frames, at most $peak_kb kB later (+$growth_kb kB, allowed $allowance_kb kB)"
[ "$growth_kb" -le "$allowance_kb" ]
