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

log=$(mktemp "${TMPDIR:-/tmp}/fenk-xvfb.XXXXXX")
server=""
trap '[ -n "$server" ] && { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }; rm -f "$log"' EXIT

# A display number picked at random from 200..999; Xvfb refuses one whose
# lock file another server holds (and the lock outlives that server's
# socket), so a refused or silent server is replaced by one on another number.
# -noreset: an X server resets when its last client leaves, refusing
# connections meanwhile; the check below is such a client.
up=0
for attempt in $(seq 1 20); do
    display=$((200 + RANDOM % 800))
    Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$log" 2>&1 &
    server=$!
    for _ in $(seq 1 400); do
        # Ours only once its lock file names it: another server may already
        # answer on a number that this one is about to refuse.
        if [ "$( { tr -d ' \n' < "/tmp/.X$display-lock"; } 2>/dev/null)" = "$server" ] \
           && DISPLAY=":$display" XAUTHORITY= xprop -root >/dev/null 2>&1; then up=1; break; fi
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    [ $up -eq 1 ] && break
    kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; server=""
done
if [ $up -ne 1 ]; then
    echo "with-private-display: Xvfb did not start; its output:" >&2
    cat "$log" >&2
    exit 2
fi

export DISPLAY=":$display"
unset XAUTHORITY
"$here/with-window-manager.sh" "$@"
