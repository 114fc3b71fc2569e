#!/usr/bin/env bash
# Builds everything with a sanitizer into its own folder and runs the whole
# test suite there:
#   scripts/sanitize.sh address   # AddressSanitizer + UndefinedBehaviorSanitizer, into build-asan/
#   scripts/sanitize.sh thread    # ThreadSanitizer, into build-tsan/
# Extra arguments go to ctest (e.g. -R SavedState). FENK_JOBS sets the
# parallel build and test jobs. Any sanitizer report fails the test that
# caused it. CI runs the plain build only (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-}"
case "$kind" in
    address) dir=build-asan ;;
    thread) dir=build-tsan ;;
    *) echo "usage: scripts/sanitize.sh address|thread [ctest arguments]" >&2; exit 2 ;;
esac
shift
scripts/setup.sh

generator=()
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
# The sanitizers' instrumentation makes GCC warn where the plain build does
# not (sign conversions under UBSan, fences under TSan): the plain build
# keeps the rule that our sources build without warnings.
cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DFENK_SANITIZE="$kind" -DFENK_BUILD_BENCH=OFF -DFENK_WARNINGS_AS_ERRORS=OFF >/dev/null
here=$(pwd)
# Leaks are reported at each test program's exit; scripts/lsan.supp names
# the few frames of the libraries we do not build that keep memory on purpose.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/scripts/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
# test.sh builds everything into $dir (the cache keeps the sanitizer) and runs ctest.
FENK_BUILD_DIR="$dir" exec scripts/test.sh "$@"
