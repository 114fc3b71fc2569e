#!/usr/bin/env bash
# Fuzzes the files Fenk reads from outside (preset files, section presets,
# packs) under AddressSanitizer + UndefinedBehaviorSanitizer: seeds written
# by the product's own writers, mutated by tests/fuzz/FenkFuzzMain.cpp.
#   scripts/fuzz.sh [CASES] [SEED] [KIND...]     # defaults: 10000 1 preset section pack
# Builds the driver into build-asan/ (as scripts/sanitize.sh address does).
# A case that crashes or makes a sanitizer report is kept under
# build-asan/fuzz/found/ and the run goes on after it; at the end one line
# per kind gives the cases run, sanitizer reports and crashes, half
# installs and damaged successes. Exits non-zero when any was found.
# FENK_JOBS sets the build's parallel jobs; FENK_FUZZ_CHUNK the cases per
# driver start (default 500).
set -euo pipefail
cd "$(dirname "$0")/.."
cases="${1:-10000}"
seed="${2:-1}"
shift $(( $# > 2 ? 2 : $# ))
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(preset section pack)
chunk="${FENK_FUZZ_CHUNK:-500}"
dir=build-asan

scripts/setup.sh
CCACHE_BASEDIR="$(pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}" CCACHE_BASEDIR CCACHE_NOHASHDIR=1
generator=()
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
# The sanitizers' instrumentation makes GCC warn where the plain build does
# not (sign conversions under UBSan, fences under TSan): the plain build
# keeps the rule that our sources build without warnings.
cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DFENK_SANITIZE=address -DFENK_BUILD_BENCH=OFF -DFENK_BUILD_FUZZ=ON -DFENK_WARNINGS_AS_ERRORS=OFF >/dev/null
cmake --build "$dir" --parallel "${FENK_JOBS:-$(nproc)}" --target fenk_fuzz
driver="${FENK_FUZZ_DRIVER:-$(pwd)/$dir/tests/fenk_fuzz}"

work="$(pwd)/$dir/fuzz"
mkdir -p "$work/found"
# Never the real user's folders: the processor keeps settings under HOME.
home=$(mktemp -d "${TMPDIR:-/tmp}/fenk-fuzz-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
export TALVEN_NO_UPDATE_CHECK=1
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1:exitcode=99"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=99"

status=0
for kind in "${kinds[@]}"; do
    run="$work/$kind"
    rm -rf "$run"
    mkdir -p "$run"
    next=0 reports=0 crashes=0 half=0 damaged=0 accepted=0 refused=0
    while [ "$next" -lt "$cases" ]; do
        count=$(( cases - next < chunk ? cases - next : chunk ))
        set +e
        (cd "$run" && timeout 1800 "$driver" "$kind" "$next" "$count" "$seed" . >"$run/out.txt" 2>"$run/err.txt")
        rc=$?
        set -e
        if [ "$rc" -eq 3 ] || [ "$rc" -eq 2 ]; then
            echo "$kind: the driver could not start (exit $rc):" >&2
            grep -v -E "^case [0-9]+$" "$run/err.txt" | tail -5 >&2
            exit "$rc"
        fi
        summary=$(grep "^$kind: " "$run/out.txt" || true)
        if [ -n "$summary" ]; then
            read -r a r h d <<<"$(sed -E 's/.* (-?[0-9]+) accepted, (-?[0-9]+) refused, ([0-9]+) half installs, ([0-9]+) damaged successes/\1 \2 \3 \4/' <<<"$summary")"
            accepted=$((accepted + a)) refused=$((refused + r)) half=$((half + h)) damaged=$((damaged + d))
            grep -E "^(half install|damaged success)" "$run/out.txt" | head -5 || true
            next=$((next + count))
            continue
        fi
        # The driver stopped inside a case: keep the input and the report,
        # then go on after it.
        last=$(grep -E "^case [0-9]+$" "$run/err.txt" | tail -1 | cut -d' ' -f2)
        last=${last:-$next}
        input=$(ls "$run"/case.* 2>/dev/null | head -1 || true)
        [ -n "$input" ] && cp "$input" "$work/found/$kind-seed$seed-case$last.${input##*.}"
        grep -v -E "^case [0-9]+$" "$run/err.txt" > "$work/found/$kind-seed$seed-case$last.log" || true
        if [ "$rc" -eq 99 ] || grep -q -E "ERROR: AddressSanitizer|runtime error:" "$run/err.txt"; then
            reports=$((reports + 1))
        else
            crashes=$((crashes + 1))
        fi
        echo "$kind case $last: exit $rc (kept in $work/found)"
        next=$((last + 1))
    done
    echo "$kind: $cases cases, $accepted accepted, $refused refused, $reports sanitizer reports, $crashes crashes, $half half installs, $damaged damaged successes"
    [ $((reports + crashes + half + damaged)) -eq 0 ] || status=1
done
exit $status
