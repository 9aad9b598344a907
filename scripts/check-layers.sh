#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer. The layers, lowest first,
# are the folders of KITE_SUBSYSTEMS in the top-level CMakeLists.txt; a file may include
# headers of its own layer and of lower ones. V8 itself belongs to the script engine
# layer: no other layer includes its headers or names its types.
# Usage: scripts/check-layers.sh [project root]
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"

layers="$(awk '
  /^set\(KITE_SUBSYSTEMS/ { on = 1; sub(/^set\(KITE_SUBSYSTEMS/, "") }
  on { line = $0; done = sub(/\).*/, "", line); printf "%s ", line; if (done) exit }
' "$root/CMakeLists.txt")"
if [ -z "${layers// }" ]; then
  echo "check-layers: no KITE_SUBSYSTEMS list in $root/CMakeLists.txt" >&2
  exit 2
fi

files=()
for layer in $layers; do
  [ -d "$root/$layer" ] || continue
  while IFS= read -r -d '' file; do files+=("$file"); done < <(
    find "$root/$layer" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) -print0 | sort -z)
done
[ "${#files[@]}" -eq 0 ] && exit 0

awk -v layers="$layers" -v root="$root/" '
  BEGIN { n = split(layers, order, " "); for (i = 1; i <= n; ++i) rank[order[i]] = i }
  FNR == 1 { path = substr(FILENAME, length(root) + 1); own = path; sub(/\/.*/, "", own) }
  /^[ \t]*#[ \t]*include[ \t]*"/ {
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    top = target; sub(/\/.*/, "", top)
    if (top in rank && rank[top] > rank[own]) {
      printf "%s:%d: includes \"%s\": layer %s is above %s\n", path, FNR, target, top, own
      bad = 1
    }
  }
  own != "scripting" && (/^[ \t]*#[ \t]*include[ \t]*[<"]v8[.-]/ || /v8::/) {
    printf "%s:%d: V8 is used outside the script engine layer\n", path, FNR
    bad = 1
  }
  END { exit bad }
' "${files[@]}"
