#!/bin/bash
# The generated script API and its TypeScript declarations, checked three ways:
#   check-types.sh generated KITE_API_DOCS   the committed reference and declarations are what
#                                             the tables make now
#   check-types.sh example                    the typed example game compiles against them
#   check-types.sh globals KITE_PLAYER        every global a game finds at run time is declared
# Exit 77 (skipped) without the pinned TypeScript compiler, except under CI.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/kite-types.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

tsc="$here/node_modules/.bin/tsc"
need_tsc() {
  if [ ! -x "$tsc" ]; then
    echo "no TypeScript compiler under tests/types/node_modules (scripts/setup.sh installs it)" >&2
    [ -n "${CI:-}" ] && exit 1
    exit 77
  fi
}

case "${1:-}" in
  generated)
    "$2" "$scratch" >/dev/null || exit 1
    diff -ru "$root/docs/script-api" "$scratch/docs/script-api" &&
      diff -u "$root/types/kite.d.ts" "$scratch/types/kite.d.ts" || {
        echo "the committed script API differs from what the tables make: run kite-api-docs ." >&2
        exit 1
      }
    ;;
  example)
    need_tsc
    "$tsc" -p "$here/tsconfig.json"
    ;;
  globals)
    need_tsc
    timeout 60 "$2" "$here/globals-game" --frames 2 --fps 0 --data-dir "$scratch/data" >"$scratch/run.log" 2>&1
    names=$(sed -n 's/^JS: global //p' "$scratch/run.log")
    if [ -z "$names" ]; then
      echo "the globals game printed no names:" >&2
      cat "$scratch/run.log" >&2
      exit 1
    fi
    {
      echo "// Every global of a run: each must be a declared name (the language's own or the runtime's)."
      for name in $names; do echo "type Name_$name = typeof $name;"; done
    } >"$scratch/globals.ts"
    cat >"$scratch/tsconfig.json" <<JSON
{ "compilerOptions": { "target": "es2020", "lib": ["es2022"], "strict": true, "noEmit": true, "types": [],
                       "noUnusedLocals": false },
  "files": ["$root/types/kite.d.ts", "$scratch/globals.ts"] }
JSON
    "$tsc" -p "$scratch/tsconfig.json"
    ;;
  *)
    echo "usage: check-types.sh generated KITE_API_DOCS | example | globals KITE_PLAYER" >&2
    exit 2
    ;;
esac
