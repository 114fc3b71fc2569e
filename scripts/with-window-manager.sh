#!/usr/bin/env bash
# with-window-manager.sh COMMAND [ARGS...]
# Runs COMMAND on the current X display with a window manager running, as on
# any user's desktop. JUCE's first top-level window of a process (a document
# window, an alert, a popup menu) needs atoms that only a window manager
# creates, so the UI tests run under this inside xvfb-run. The window manager
# is started here, waited for, and stopped when COMMAND ends; COMMAND's exit
# status is returned.
set -uo pipefail
if [ -z "${DISPLAY:-}" ]; then
    echo "with-window-manager: no X display (run it under xvfb-run)" >&2; exit 2
fi
for c in matchbox-window-manager xprop; do
    command -v "$c" >/dev/null 2>&1 || {
        echo "with-window-manager: $c is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done

matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null' EXIT

# The window manager is up once it has claimed the root window's check property.
up=0
for _ in $(seq 1 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then up=1; break; fi
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
done
if [ $up -ne 1 ]; then
    echo "with-window-manager: the window manager did not start within 10 s" >&2; exit 2
fi

"$@"
