#!/usr/bin/env bash
# Configures and builds into build/ (Release). Extra arguments are build targets.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${FENK_BUILD_DIR:-build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
export CCACHE_NOHASHDIR=1
generator=()
if [ ! -f "$build_dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
jobs="${FENK_JOBS:-$(nproc)}"
if [ $# -gt 0 ]; then
    for t in "$@"; do cmake --build "$build_dir" --parallel "$jobs" --target "$t"; done
else
    cmake --build "$build_dir" --parallel "$jobs"
fi
