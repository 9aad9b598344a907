#!/usr/bin/env bash
# Sets up, builds and runs every test suite: the plain build, then the suites that parse
# outside input or share memory with script under ASan/UBSan, then the threaded suites
# under TSan. Exits non-zero on the first failing stage.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs="$(nproc)"

"$here/scripts/setup.sh"

configure_and_build() {  # dir sanitizer target
  cmake -S . -B "$1" -G Ninja -DKITE_SANITIZE="$2" >/dev/null
  cmake --build "$1" --target "$3" -j "$jobs"
}

# What differs between machines comes first, so a failure seen on one machine only can
# be read against it.
echo "== this machine"
configure_and_build build "" kite-machine-facts >/dev/null
build/bin/kite-machine-facts

echo "== plain build"
configure_and_build build "" all
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

# A CI machine shares its disk with others: the plain tree has done its work by now.
if [[ -n "${CI:-}" ]]; then rm -rf build; fi

echo "== AddressSanitizer + UBSan"
configure_and_build build-asan address kite_tests
# At exit the leak checker stops every thread of the process, and its tracer has been seen
# to crash once (after every test had passed) with Mesa's software driver running two
# threads per core. Two rasterizer threads keep the thread count the same on every machine.
LP_NUM_THREADS=2 ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan -L asan --output-on-failure -j "$jobs" --timeout 900 --no-tests=ignore
if [[ -n "${CI:-}" ]]; then rm -rf build-asan; fi

echo "== ThreadSanitizer"
configure_and_build build-tsan thread kite_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/scripts/tsan.supp" \
  ctest --test-dir build-tsan -L tsan --output-on-failure -j "$jobs" --timeout 900 --no-tests=ignore
