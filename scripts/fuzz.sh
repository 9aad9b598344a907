#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz (clang, in build-fuzz) and runs each one
# over its corpus (its seeds and every input once found failing), then for a bounded time.
#
#   scripts/fuzz.sh [--seconds N] [--parallel N] [--seed N] [HARNESS...]
#
# --seconds: how long each harness fuzzes after its corpus (default 5); --parallel: how many
# harnesses run at once, one process each (default 4); --seed: the fuzzers' random seed
# (default 1, so a CI run replays). Harness names are those of tests/fuzz/seeds.txt
# (spine_json, not fuzz_spine_json); none means all. A harness that fails leaves its input
# under build-fuzz/findings/HARNESS/; once mended, the input goes to
# tests/fuzz/regressions/HARNESS/, where every later run replays it.
# Without clang and its libFuzzer runtime the script says so and does nothing (CI=1: fails).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

seconds=5
parallel=4
seed=1
harnesses=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --parallel) parallel="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) harnesses+=("$1"); shift ;;
  esac
done

probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null 2>&1 ||
   ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "fuzz: clang++ with its libFuzzer runtime (libclang-rt-dev) not found: harnesses not run"
  if [[ -n "${CI:-}" ]]; then exit 1; fi
  exit 0
fi

# KITE_FUZZ_BUILD_DIR: another build directory (to try a change without touching a run).
build="${KITE_FUZZ_BUILD_DIR:-$here/build-fuzz}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DKITE_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "${launcher[@]}" >/dev/null
cmake --build "$build" --target kite_fuzzers -j "${KITE_FUZZ_BUILD_JOBS:-$(nproc)}" >/dev/null

if [[ ${#harnesses[@]} -eq 0 ]]; then
  mapfile -t harnesses < <(grep -v '^#' tests/fuzz/seeds.txt | awk 'NF { print $1 }')
fi

# The corpus of a harness: its seeds, its hand-made seeds and its regressions, added to
# what earlier runs in this build directory found.
assemble_corpus() {  # harness
  local name="$1" corpus="$build/corpus/$1" line
  mkdir -p "$corpus"
  line="$(awk -v n="$name" '$1 == n' tests/fuzz/seeds.txt)"
  if [[ -z "$line" ]]; then echo "fuzz: no harness $name in tests/fuzz/seeds.txt" >&2; return 1; fi
  shopt -s nullglob
  local patterns=(${line#"$name"})
  local files=(${patterns[@]+"${patterns[@]}"} tests/fuzz/seeds/"$name"/* tests/fuzz/regressions/"$name"/*)
  shopt -u nullglob
  local file
  for file in ${files[@]+"${files[@]}"}; do
    [[ -f "$file" ]] && cp "$file" "$corpus/seed-$(sha1sum "$file" | cut -c1-16)"
  done
  return 0
}

# Runs one harness: its corpus once through, then fuzzing for the time given. Prints one
# line of figures; a failure prints the fuzzer's report and where the input was kept.
run_harness() {  # harness
  local name="$1" binary="$build/fuzz/fuzz_$1" corpus="$build/corpus/$1" findings="$build/findings/$1"
  local log="$build/logs/$1.log" options=()
  mkdir -p "$findings" "$build/logs"
  [[ -f "tests/fuzz/dict/$name.dict" ]] && options+=("-dict=tests/fuzz/dict/$name.dict")
  # Parsers log refusals to standard output and error: both closed, so only the fuzzer's
  # and the sanitizers' reports remain (libFuzzer keeps a copy of standard error for them).
  # An input still running after a minute is a hang even on a machine busy with other work
  # (inputs slower than 10 s are reported, and kept, as slow units).
  options+=(-close_fd_mask=3 -timeout=60 -rss_limit_mb=2560 "-artifact_prefix=$findings/" -print_final_stats=1)
  local status=0
  "$binary" "${options[@]}" -runs=0 "$corpus" >"$log" 2>&1 || status=$?
  if [[ $status -eq 0 ]]; then
    "$binary" "${options[@]}" "-seed=$seed" "-max_total_time=$seconds" "$corpus" >>"$log" 2>&1 || status=$?
  fi
  local runs corpus_size
  runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{ s += $2 } END { print s + 0 }')"
  corpus_size="$(find "$corpus" -type f | wc -l)"
  if [[ $status -ne 0 ]]; then
    echo "fuzz: $name FAILED (status $status), input kept in $findings/:"
    grep -A40 -m1 -E '^==[0-9]+==|runtime error|deadly signal|ERROR: libFuzzer' "$log" | head -60
    return 1
  fi
  echo "fuzz: $name: $runs executions ($seconds s), corpus of $corpus_size inputs"
}

for name in "${harnesses[@]}"; do assemble_corpus "$name"; done

# The options of the ASan stage of scripts/test.sh, reads from returned frames included.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0:detect_stack_use_after_return=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/scripts/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# A program built like the harnesses reads a local of a returned frame: unless that is
# reported, the harnesses would run without the check, whatever the options say.
probe_report="$("$build/tests/kite_stack_use_after_return_probe" 2>&1 || true)"
if ! grep -q "AddressSanitizer: stack-use-after-return" <<<"$probe_report"; then
  echo "fuzz: a read from a returned frame goes unreported; ASAN_OPTIONS needs detect_stack_use_after_return=1" >&2
  echo "fuzz: (ASAN_OPTIONS=$ASAN_OPTIONS)" >&2
  exit 1
fi
export -f run_harness
export build seconds seed
failed=0
printf '%s\n' "${harnesses[@]}" | xargs -P "$parallel" -I{} bash -c 'run_harness "$@"' _ {} || failed=1
if [[ $failed -ne 0 ]]; then
  echo "fuzz: a harness failed; its input is under build-fuzz/findings/" >&2
  exit 1
fi
