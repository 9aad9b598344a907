#!/bin/bash
# Runs the sample game for many frames back to back and checks that its resident memory
# holds within the allowance once it has warmed up: the largest resident size read later
# may pass the largest read in as many frames again right after the warm-up by at most the
# allowance. (A single reading is no base to grow from: the size swings by about a
# megabyte as the allocator hands a large block back and takes it again, so highs are
# compared with highs.)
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
    if [ "$done_frames" -lt $((2 * warm_up)) ]; then
        { [ -z "$base_kb" ] || [ "$rss_kb" -gt "$base_kb" ]; } && base_kb="$rss_kb"
        continue
    fi
    [ "$rss_kb" -gt "$peak_kb" ] && peak_kb="$rss_kb"
    last_kb="$rss_kb"
done
wait "$pid"
status=$?
if [ "$status" -ne 0 ] || [ "$peak_kb" -eq 0 ]; then
    echo "check-sample-rss: the run failed (status $status) or ended before twice the warm-up" >&2
    exit 2
fi
growth_kb=$((peak_kb - base_kb))
echo "check-sample-rss: $frames frames, resident at most $base_kb kB in frames $warm_up to $((2 * warm_up)), at most $peak_kb kB later (+$growth_kb kB, allowed $allowance_kb kB), $last_kb kB at the end"
[ "$growth_kb" -le "$allowance_kb" ]
