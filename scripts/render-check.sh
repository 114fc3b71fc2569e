#!/usr/bin/env bash
# Renders the fixed patches of the render identity test through the built
# processor and prints one hash per patch and kernel path, then whether they
# match the recorded ones. Builds fenk_tests first (FENK_JOBS as for build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${FENK_BUILD_DIR:-build}"
scripts/build.sh fenk_tests >/dev/null
home=$(mktemp -d "${TMPDIR:-/tmp}/fenk-render-check.XXXXXX")
trap 'rm -rf "$home"' EXIT
set +e
out=$(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" TALVEN_NO_UPDATE_CHECK=1 \
      "$build_dir/tests/fenk_tests" --gtest_filter='RenderIdentity.*' 2>&1)
rc=$?
set -e
grep '^render-hash' <<<"$out" | sed 's/^render-hash //'
if [ $rc -eq 0 ]; then
    echo "renders match the recorded hashes"
else
    grep -E 'rendered 0x|Failure|differ' <<<"$out" || true
    echo "renders DIFFER from the recorded hashes"
fi
exit $rc
