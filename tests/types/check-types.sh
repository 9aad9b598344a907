#!/bin/bash
# The generated script API and its TypeScript declarations, checked three ways:
#   check-types.sh generated KITE_API_DOCS   the committed reference, declarations and native argument
#                                             names are what the tables and headers make now
#   check-types.sh example                    the typed example game compiles against them
#   check-types.sh globals KITE_PLAYER        every global a game finds at run time is declared, every
#                                             declared class has the run's prototype chain, and the own
#                                             properties of the objects the run makes are declared
#   check-types.sh adapter KITE_PLAYER        every name the starter adapter adds is declared beside it
#   check-types.sh sample KITE_PLAYER         the sample game ported to TypeScript compiles strictly with no
#                                             cast or `any` of its own, and plays
#   check-types.sh readme KITE_PLAYER         the README's "Writing a game", followed step by step with
#                                             its example saved as main.ts, compiles strictly and plays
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

# Runs the game two frames; the names it prints are in $scratch/run.log.
run_game() {
  timeout 60 "$2" "$1" --frames 2 --fps 0 --data-dir "$scratch/data" >"$scratch/run.log" 2>&1
  if ! grep -q '^JS: global ' "$scratch/run.log"; then
    echo "the game printed no names:" >&2
    cat "$scratch/run.log" >&2
    exit 1
  fi
}

# Compiles $scratch/names.ts strictly against the declaration files given.
compile_names() {
  local files="" file
  for file in "$@" "$scratch/names.ts"; do files="$files\"$file\", "; done
  cat >"$scratch/tsconfig.json" <<JSON
{ "compilerOptions": { "target": "es2020", "lib": ["es2022"], "strict": true, "noEmit": true, "types": [],
                       "noUnusedLocals": false },
  "files": [${files%, }] }
JSON
  "$tsc" -p "$scratch/tsconfig.json"
}

case "${1:-}" in
  generated)
    "$root/tools/api-docs/native-argument-names.py" >"$scratch/NativeArgumentNames.cpp" || exit 1
    diff -u "$root/tools/api-docs/NativeArgumentNames.cpp" "$scratch/NativeArgumentNames.cpp" || {
      echo "the native argument names differ from the headers': run tools/api-docs/native-argument-names.py" >&2
      exit 1
    }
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
    run_game "$here/globals-game" "$2"
    names=$(sed -n 's/^JS: global //p' "$scratch/run.log")
    {
      echo "// Every global of a run: each must be a declared name (the language's own or the runtime's)."
      for name in $names; do echo "type Name_$name = typeof $name;"; done
      echo "// Every own property of the objects the run made: each must be declared on the object's class."
      sed -n 's/^JS: own \([^ ]*\) \(.*\)$/\1 \2/p' "$scratch/run.log" | sort -u |
        awk '{ print "type Own_" NR " = " $1 "[\"" $2 "\"];" }'
    } >"$scratch/names.ts"
    compile_names "$root/types/kite.d.ts" || exit 1
    # Every declared class's chain is the one the run has.
    sed -n 's/^JS: chain //p' "$scratch/run.log" | sort >"$scratch/run-chains.txt"
    node "$here/declared-chains.js" "$root/types/kite.d.ts" | sed 's/^chain //' >"$scratch/declared-chains.txt" || exit 1
    # "PATH|= BASE ..." so that no chain is an empty field; a class the run lacks joins with "-".
    sed 's/:/|=/' "$scratch/declared-chains.txt" | sort -t '|' -k1,1 >"$scratch/declared.txt"
    sed 's/:/|=/' "$scratch/run-chains.txt" | sort -t '|' -k1,1 >"$scratch/run.txt"
    join -t '|' -a 1 -e '-' -o 0,1.2,2.2 "$scratch/declared.txt" "$scratch/run.txt" |
      awk -F '|' '$2 != $3 { print "  " $1 ": declared" substr($2, 2) ", at run time" substr($3, 2); bad = 1 }
                  END { exit bad }' >&2 || {
        echo "the declared prototype chains above differ from the run's" >&2
        exit 1
      }
    ;;
  adapter)
    need_tsc
    mkdir -p "$scratch/game/jsb-adapter"
    cp "$root/games/sample/jsb-adapter/jsb-builtin.js" "$scratch/game/jsb-adapter/"
    cp "$here/adapter-game/main.js" "$scratch/game/"
    run_game "$scratch/game" "$2"
    {
      echo "// Every name of the global object, jsb and gl after the starter adapter ran: each must be declared."
      sed -n 's/^JS: global \(.*\)/type Global_\1 = typeof \1;/p' "$scratch/run.log"
      sed -n 's/^JS: jsb \(.*\)/type Jsb_\1 = typeof jsb.\1;/p' "$scratch/run.log"
      sed -n 's/^JS: gl \(.*\)/type Gl_\1 = typeof gl.\1;/p' "$scratch/run.log"
    } >"$scratch/names.ts"
    compile_names "$root/types/kite.d.ts" "$root/games/sample/jsb-adapter/jsb-builtin.d.ts"
    ;;
  sample)
    need_tsc
    port="$here/sample-game"
    node "$here/own-types.js" "$port/main.ts" "$port"/src/*.ts || exit 1
    "$tsc" -p "$port" --outDir "$scratch/game" || exit 1
    sample="$root/games/sample"
    cp -r "$sample/jsb-adapter" "$sample/images" "$sample/fonts" "$sample/spine" "$sample/dragonbones" \
      "$sample/project.json" "$scratch/game/"
    cp "$sample/src/scene.js" "$scratch/game/src/"
    echo '{"frame": 5, "type": "touchstart", "touches": [{"id": 1, "x": 100, "y": 200}]}' >"$scratch/touch.jsonl"
    if ! timeout 60 "$2" "$scratch/game" --frames 30 --fps 0 --events "$scratch/touch.jsonl" \
        --data-dir "$scratch/data" >"$scratch/run.log" 2>&1 ||
       ! grep -q 'sample: kites in real time and cached' "$scratch/run.log" ||
       ! grep -q 'sample: Spine character walking' "$scratch/run.log"; then
      echo "the sample ported to TypeScript did not play as the sample does:" >&2
      cat "$scratch/run.log" >&2
      exit 1
    fi
    ;;
  readme)
    need_tsc
    section="$scratch/writing-a-game.md"
    sed -n '/^## Writing a game/,/^## The other tools/p' "$root/README.md" >"$section"
    # Its folder and copy steps, into the scratch folder.
    steps=$(sed -n 's/^    \(mkdir\|cp\) \(.*\)/\1 \2/p' "$section" | sed 's/#.*//; s|mygame|'"$scratch"'/mygame|g')
    (cd "$root" && eval "$steps") || { echo "the README's steps failed:" >&2; echo "$steps" >&2; exit 1; }
    sed -n '/^```js$/,/^```$/p' "$section" | sed '1d;$d' >"$scratch/mygame/main.ts"
    sed -n '/^```json$/,/^```$/p' "$section" | sed '1d;$d' >"$scratch/mygame/tsconfig.json"
    "$tsc" -p "$scratch/mygame" || exit 1
    echo '{"frame": 5, "type": "touchstart", "touches": [{"id": 1, "x": 100, "y": 200}]}' >"$scratch/touch.jsonl"
    if ! timeout 60 "$2" "$scratch/mygame" --frames 30 --fps 0 --events "$scratch/touch.jsonl" \
        --data-dir "$scratch/data" >"$scratch/run.log" 2>&1; then
      echo "the compiled example did not play:" >&2
      cat "$scratch/run.log" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: check-types.sh generated KITE_API_DOCS | example | globals KITE_PLAYER | adapter KITE_PLAYER |
      sample KITE_PLAYER | readme KITE_PLAYER" >&2
    exit 2
    ;;
esac
