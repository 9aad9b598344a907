#!/usr/bin/env bash
# Installs the pinned reference runtime (npm ci), regenerates the generated fixtures and
# writes the reference runtime's dumps of every fixture pair in
# tests/spine/runtime/fixtures/pairs.txt and every pose of poses.txt (name|skeleton|atlas|
# options|names the reference runtime poses wrongly) and every playback of plays.txt
# (name|skeleton|atlas|sequence|frames|bone indexes it poses wrongly) to
# tests/spine/runtime/expected/. The reference runtime leaves the bones of path constraints in
# the chain and chainScale rotate modes at rotation 0; ours places them, so poses.txt names
# them (tail1-3, ring1-2) and SpinePose.PathChainBonesLieAlongTheirPath checks them by
# geometry instead of against its output. Run it after
# changing a fixture or the dump format, and commit what it writes: tests and CI only read
# the committed files and need no npm.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
fixtures="$root/tests/spine/runtime/fixtures"
expected="$root/tests/spine/runtime/expected"
cd "$here"
npm ci --no-audit --no-fund --silent
node make-fixtures.mjs "$fixtures"
mkdir -p "$expected"
while read -r skeleton atlas; do
  [ -n "$skeleton" ] || continue
  node peer.mjs dump "$fixtures/$skeleton.json" "$fixtures/$atlas.atlas" > "$expected/$skeleton--$atlas.dump"
done < "$fixtures/pairs.txt"
while IFS='|' read -r name skeleton atlas options faults; do
  [ -n "$name" ] || continue
  # shellcheck disable=SC2086
  node peer.mjs pose "$fixtures/$skeleton.json" "$fixtures/$atlas.atlas" $options > "$expected/pose-$name.dump"
done < "$fixtures/poses.txt"
while IFS='|' read -r name skeleton atlas sequence frames faults; do
  [ -n "$name" ] || continue
  node peer.mjs play "$fixtures/$skeleton.json" "$fixtures/$atlas.atlas" --seq "$sequence" --frames "$frames" > "$expected/play-$name.dump"
done < "$fixtures/plays.txt"
# The vertices a renderer must draw after 30 frames of each animation (tests/spine/integration).
drawn="$root/tests/spine/integration/expected"
mkdir -p "$drawn"
while read -r skeleton atlas; do
  [ -n "$skeleton" ] || continue
  node peer.mjs verts "$fixtures/$skeleton.json" "$fixtures/$atlas.atlas" > "$drawn/verts-$skeleton--$atlas.txt"
done < "$fixtures/pairs.txt"
# The sample character's bone matrices after 60 frames of its walk (the player's Spine game).
node peer.mjs play "$root/games/sample/spine/hero.json" "$root/games/sample/spine/hero.atlas" --seq "0:walk:loop" \
  --frames 60 | awk '/^frame 59$/ { on = 1; next } /^frame/ { on = 0 } on && /^b /' \
  > "$root/tests/app/player/fixtures/spine-game/peer-walk-60.txt"
# Binary fixtures come from our own converter (kite-spine skel, built in build/); the
# reference runtime's binary reader must read them to what its JSON reader reads.
tool="$root/build/bin/kite-spine"
if [ -x "$tool" ]; then
  while read -r skeleton atlas; do
    [ -n "$skeleton" ] || continue
    [ -f "$fixtures/$skeleton.skel" ] || "$tool" skel "$fixtures/$skeleton.json" "$fixtures/$skeleton.skel"
    [ -f "$fixtures/$skeleton-essential.skel" ] || "$tool" skel "$fixtures/$skeleton.json" "$fixtures/$skeleton-essential.skel" --essential
    node peer.mjs dump "$fixtures/$skeleton.skel" "$fixtures/$atlas.atlas" > "$expected/binary-$skeleton--$atlas.dump"
    node peer.mjs dump "$fixtures/$skeleton-essential.skel" "$fixtures/$atlas.atlas" > "$expected/binary-$skeleton-essential--$atlas.dump"
  done < "$fixtures/pairs.txt"
fi
# The corpus (SpineCorpusTest): the rows of make-corpus.py played by the reference runtime,
# frames 0, 1, 10, 29 and 59 of each, one gzip file per skeleton file.
# The path constraints in tangent mode and the keys on sampled frames have binary twins of
# their own (kite-spine skel).
if [ -x "$tool" ]; then
  for skeleton in paths keyed; do
    [ -f "$fixtures/$skeleton.skel" ] || "$tool" skel "$fixtures/$skeleton.json" "$fixtures/$skeleton.skel"
    [ -f "$fixtures/$skeleton-essential.skel" ] ||
      "$tool" skel "$fixtures/$skeleton.json" "$fixtures/$skeleton-essential.skel" --essential
  done
fi
python3 make-corpus.py "$fixtures" > "$fixtures/corpus.txt"
rm -rf "$expected/corpus.tmp" && mkdir -p "$expected/corpus.tmp"
row=0
while IFS='|' read -r skeleton atlas sequence frames faults; do
  row=$((row + 1))
  {
    echo "row $row"
    node peer.mjs play "$fixtures/$skeleton" "$fixtures/$atlas.atlas" --seq "$sequence" --frames "$frames" |
      awk '/^frame / { keep = ($2 == 0 || $2 == 1 || $2 == 10 || $2 == 29 || $2 == 59) } keep'
  } >> "$expected/corpus.tmp/$skeleton.txt"
done < "$fixtures/corpus.txt"
for file in "$expected/corpus.tmp"/*.txt; do gzip -n -9 "$file"; done
rm -rf "$expected/corpus" && mv "$expected/corpus.tmp" "$expected/corpus"
echo "expected outputs written to $expected"
