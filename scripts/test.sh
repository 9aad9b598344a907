#!/usr/bin/env bash
# Sets up, builds and runs every test suite: the plain build, then the suites that parse
# outside input or share memory with script under ASan/UBSan, then the threaded suites
# under TSan. Exits non-zero on the first failing stage.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs="$(nproc)"
# A failing suite's output is printed whole: with only its failures and sanitizer reports
# in it, the cause comes first instead of after every test that passed.
export GTEST_BRIEF=1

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
# intercept_tls_get_addr=0: this compiler's sanitizer runtime takes a thread's dynamic TLS
# block that happens to start 16 bytes into a page (a rare chance of the allocator's
# layout) for a header of an old C library, reads a range from the 16 bytes before it, and
# the leak checker's tracer crashes scanning that range at exit ("Tracer caught signal
# 11"). The GL driver loads libraries at run time, its shader compiler among them, whose
# thread-local data lives in such blocks, one per thread that uses it. The blocks stay
# reachable through the C library's own table, so leaks are still found without the
# interceptor.
# detect_stack_use_after_return=1: locals live in frames of their own on the heap, kept
# poisoned for a while after their function returns, so a pointer or view kept into one (a
# short string's characters live inside the string object) is reported where it is read.
# stack_use_after_return_tests shows the check is on.
asan_options="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0:detect_stack_use_after_return=1"
ASAN_OPTIONS="$asan_options" LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan -L asan --output-on-failure -j "$jobs" --timeout 900 --no-tests=ignore
if [[ -n "${CI:-}" ]]; then rm -rf build-asan; fi

# Each parser of outside input, fuzzed over its corpus and then for a few seconds with a
# fixed seed (scripts/fuzz.sh; clang builds them in build-fuzz).
echo "== fuzz harnesses"
"$here/scripts/fuzz.sh" --seconds 5 --parallel 4
if [[ -n "${CI:-}" ]]; then rm -rf build-fuzz; fi

echo "== ThreadSanitizer"
configure_and_build build-tsan thread kite_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/scripts/tsan.supp" \
  ctest --test-dir build-tsan -L tsan --output-on-failure -j "$jobs" --timeout 900 --no-tests=ignore
