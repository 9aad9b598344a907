#!/usr/bin/env bash
# Sets up, builds and plays the bundled sample game headless for a few seconds,
# writing the last frame to build/sample.png. Extra arguments go to the player.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
"$here/scripts/setup.sh"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
if [ ! -x build/bin/kite-player ]; then
  echo "run: the player is not built yet; the libraries and tests built fine."
  exit 0
fi
exec build/bin/kite-player games/sample --frames 180 --screenshot build/sample.png "$@"
