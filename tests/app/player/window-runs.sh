#!/usr/bin/env bash
# Plays the sample game in a window 40 times in a row on one fresh Xvfb of its own. The
# server resets whenever its last client leaves, so every run starts against a server
# that has just reset; each must open its window (a run that falls back to headless
# ends with a failure status). Without Xvfb the check is skipped (status 77), except
# under CI, where it fails.
set -u
player="$1"
runs="${2:-40}"

if ! command -v Xvfb > /dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then echo "window-runs: Xvfb is not installed"; exit 1; fi
  echo "window-runs: Xvfb is not installed, skipped"
  exit 77
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/kite-window-runs-XXXXXX")"
Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3> "$scratch/display" 2> "$scratch/xvfb.log" &
xvfb=$!
cleanup() { kill "$xvfb" 2> /dev/null; wait "$xvfb" 2> /dev/null; rm -rf "$scratch"; }
trap cleanup EXIT

# Xvfb writes its display number once it accepts connections.
for _ in $(seq 1 200); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2> /dev/null || break
  sleep 0.05
done
if [ ! -s "$scratch/display" ]; then
  echo "window-runs: Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1
fi
display=":$(head -n 1 "$scratch/display")"

failed=0
for run in $(seq 1 "$runs"); do
  DISPLAY="$display" "$player" --window --frames 3 --fps 0 --screen 200x100@1 > "$scratch/out" 2>&1
  status=$?
  if [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    echo "window-runs: run $run of $runs ended with status $status:"
    grep -v '^GC \|ScriptEngine::cleanup' "$scratch/out" | tail -n 5
  fi
done
echo "window-runs: $((runs - failed)) of $runs runs opened the window on $display"
[ "$failed" -eq 0 ]
