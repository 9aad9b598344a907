#!/usr/bin/env bash
# Optional check, not part of `make test`: draws the same scenes with the Kite canvas and
# with @napi-rs/canvas (installed from the npm registry into a git-ignored folder) and
# compares the pixels and text widths within each scene's tolerance. Needs node and npm.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$here/build-canvas-reference"
reference="$here/tests/text-and-canvas/canvas/reference"

cmake -S "$here" -B "$work/cmake" -G Ninja >/dev/null
cmake --build "$work/cmake" --target canvas_scene_renderer -j "$(nproc)"

if [ ! -d "$work/node/node_modules/@napi-rs/canvas" ]; then
  mkdir -p "$work/node"
  (cd "$work/node" && npm init -y >/dev/null && npm install --no-audit --no-fund @napi-rs/canvas)
fi

mkdir -p "$work/out"
"$work/cmake/bin/canvas_scene_renderer" "$reference/scenes.json" "$work/out"
cp "$reference/compare.mjs" "$work/node/compare.mjs"
node "$work/node/compare.mjs" "$reference/scenes.json" "$work/out"
