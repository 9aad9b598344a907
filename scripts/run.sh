#!/usr/bin/env bash
# Sets up, builds the player with its libraries (not the tests, tools and benchmarks) and
# plays the bundled sample game headless for a few seconds, writing the last frame to
# build/sample.png. Extra arguments go to the player.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
"$here/scripts/setup.sh"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target kite-player
exec build/bin/kite-player games/sample --frames 180 --screenshot build/sample.png "$@"
