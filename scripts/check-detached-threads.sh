#!/usr/bin/env bash
# Fails when a source file of the runtime detaches a thread. Every thread the runtime
# starts is joined: stopped with the runtime's background threads at the application's
# end and at a restart of the script machine, or joined by its owner. A detached thread
# can outlive the tables it reads into the process's teardown, where neither the end's
# thread census nor a join can see it. The folders are those of KITE_SUBSYSTEMS in the
# top-level CMakeLists.txt, as for the layering check; tests may detach on purpose.
# Usage: scripts/check-detached-threads.sh [project root]
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"

layers="$(awk '
  /^set\(KITE_SUBSYSTEMS/ { on = 1; sub(/^set\(KITE_SUBSYSTEMS/, "") }
  on { line = $0; done = sub(/\).*/, "", line); printf "%s ", line; if (done) exit }
' "$root/CMakeLists.txt")"
if [ -z "${layers// }" ]; then
  echo "check-detached-threads: no KITE_SUBSYSTEMS list in $root/CMakeLists.txt" >&2
  exit 2
fi

status=0
for layer in $layers; do
  [ -d "$root/$layer" ] || continue
  while IFS= read -r found; do
    echo "${found#"$root/"}: detaches a thread: join it, or list it with the background threads" >&2
    status=1
  done < <(find "$root/$layer" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) \
             -print0 | sort -z | xargs -0 -r grep -nE '\.detach\(\)|pthread_detach|PTHREAD_CREATE_DETACHED' /dev/null |
             cut -d: -f1,2)
done
exit "$status"
