#!/usr/bin/env bash
# Sets up, builds and runs every test. Exits non-zero when any step or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build_dir="${FENK_BUILD_DIR:-build}"

# No test may touch a real user's folders or reach the network.
test_home=$(mktemp -d "${TMPDIR:-/tmp}/fenk-test-home.XXXXXX")
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home" XDG_CONFIG_HOME="$test_home/.config" XDG_DATA_HOME="$test_home/.local/share"
export TALVEN_NO_UPDATE_CHECK=1

# UI tests and the standalone smoke test need an X server, and the tests that
# open real windows (document windows, alerts, popup menus) a window manager.
xvfb-run -a -s "-screen 0 1920x1080x24" scripts/with-window-manager.sh \
    ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "${FENK_JOBS:-$(nproc)}" "$@"
