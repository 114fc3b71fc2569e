#!/usr/bin/env bash
# with-private-display.sh COMMAND [ARGS...]
# Runs COMMAND on an X server of its own (Xvfb, 1920x1080) with a window
# manager, and stops both when COMMAND ends; COMMAND's exit status is returned.
# The tests run in parallel: on one shared display a window that one test
# opens takes the keyboard focus from another test's process, and JUCE closes
# a popup menu as soon as its process loses the focus. Each test program gets
# its own display instead.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
command -v Xvfb >/dev/null 2>&1 || {
    echo "with-private-display: Xvfb is missing (scripts/setup.sh installs it)" >&2; exit 2; }

number=$(mktemp "${TMPDIR:-/tmp}/fenk-display.XXXXXX")
server=""
trap '[ -n "$server" ] && { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }; rm -f "$number"' EXIT

# Xvfb picks a free display itself and writes its number once it accepts
# connections; a server that failed to start is started once more.
up=0
for attempt in 1 2; do
    : > "$number"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 1 400); do
        if grep -q '^[0-9]\+$' "$number" 2>/dev/null; then up=1; break; fi
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    [ $up -eq 1 ] && break
    kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; server=""
done
if [ $up -ne 1 ]; then
    echo "with-private-display: Xvfb did not start" >&2
    exit 2
fi

export DISPLAY=":$(head -n 1 "$number")"
unset XAUTHORITY
"$here/with-window-manager.sh" "$@"
