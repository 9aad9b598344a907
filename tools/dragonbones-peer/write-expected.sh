#!/bin/sh
# Installs the pinned oracle and writes the outputs the runtime's tests compare against.
# Run after changing a fixture; the outputs are committed, so tests never need npm.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fixtures="$root/tests/dragonbones/runtime/fixtures"
expected="$root/tests/dragonbones/runtime/expected"
cd "$here"
[ -d node_modules/@eva/plugin-renderer-dragonbone ] || npm ci --no-audit --no-fund --ignore-scripts
python3 "$fixtures/generate.py"
# The binary twins come from our converter (build kite-dragonbones first).
tool=${KITE_DRAGONBONES:-$root/build/bin/kite-dragonbones}
mkdir -p "$fixtures/dbbin"
while read -r json binary; do
  case "$json" in ''|'#'*) continue ;; esac
  "$tool" tobinary "$fixtures/$json" "$fixtures/$binary"
done < "$fixtures/binaries.txt"
mkdir -p "$expected"
# Each line of poses.txt: skeleton file, atlas file, armature name (paths under fixtures/).
while read -r ske tex armature; do
  case "$ske" in ''|'#'*) continue ;; esac
  node peer.mjs pose "$fixtures/$ske" "$armature" "$fixtures/$tex" > "$expected/$armature.pose.txt"
done < "$fixtures/poses.txt"
# Each line of dumps.txt: skeleton file, atlas file, output name.
while read -r ske tex name; do
  case "$ske" in ''|'#'*) continue ;; esac
  node peer.mjs dump "$fixtures/$ske" "$fixtures/$tex" > "$expected/$name.dump.txt"
done < "$fixtures/dumps.txt"
# Each line of plays.txt: skeleton, armature, frames, flags | sequence; written as play-<line>.txt
# (the flag --poses, which the oracle ignores, has the test compare poses only).
line=0
while IFS= read -r entry; do
  line=$((line + 1))
  case "$entry" in ''|'#'*) continue ;; esac
  head=${entry%%|*}
  sequence=${entry#*| }
  set -- $head
  skeleton=$1 armature=$2 frames=$3
  shift 3
  node peer.mjs play "$fixtures/$skeleton" "$armature" --seq "$sequence" --frames "$frames" "$@" > "$expected/play-$line.txt"
done < "$fixtures/plays.txt"
# The corpus of real exports (CorpusTest): the rows of make-corpus.py (every animation, a
# cross-fade, a layer at weight 0.5) played by the oracle, frames 0, 1, 10, 29 and 59 of each
# without events, one gzip file per export.
corpus="$expected/corpus"
python3 make-corpus.py "$fixtures" > "$fixtures/corpus.txt"
rm -rf "$corpus.tmp" && mkdir -p "$corpus.tmp"
line=0
while IFS= read -r entry; do
  line=$((line + 1))
  head=${entry%%|*}
  sequence=${entry#*| }
  set -- $head
  skeleton=$1 armature=$2 frames=$3
  {
    echo "row $line"
    node peer.mjs play "$fixtures/$skeleton" "$armature" --seq "$sequence" --frames "$frames" |
      awk '/^frame / { keep = ($2 == 0 || $2 == 1 || $2 == 10 || $2 == 29 || $2 == 59) } keep && !/^event /'
  } >> "$corpus.tmp/$(basename "$skeleton").txt"
done < "$fixtures/corpus.txt"
for file in "$corpus.tmp"/*.txt; do gzip -n -9 "$file"; done
rm -rf "$corpus" && mv "$corpus.tmp" "$corpus"
