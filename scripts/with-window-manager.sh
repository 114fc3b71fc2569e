#!/usr/bin/env bash
# with-window-manager.sh COMMAND [ARGS...]
# Runs COMMAND on the current X display with a window manager running, as on
# any user's desktop. JUCE's first top-level window of a process (a document
# window, an alert, a popup menu) needs atoms that only a window manager
# creates, so the UI tests run under this inside xvfb-run. The window manager
# is started here, waited for, and stopped when COMMAND ends; COMMAND's exit
# status is returned.
# The window manager is openbox, a stacking one as on a desktop: floating
# windows keep their own size and position and stay above the window they
# are transient for. FENK_WINDOW_MANAGER=matchbox picks matchbox instead,
# which maximises every window.
set -uo pipefail
if [ -z "${DISPLAY:-}" ]; then
    echo "with-window-manager: no X display (run it under xvfb-run)" >&2; exit 2
fi
case "${FENK_WINDOW_MANAGER:-openbox}" in
    openbox) wm_cmd=(openbox --sm-disable) ;;
    matchbox) wm_cmd=(matchbox-window-manager -use_titlebar no) ;;
    *) echo "with-window-manager: FENK_WINDOW_MANAGER is openbox or matchbox" >&2; exit 2 ;;
esac
for c in "${wm_cmd[0]}" xprop; do
    command -v "$c" >/dev/null 2>&1 || {
        echo "with-window-manager: $c is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done

log=$(mktemp "${TMPDIR:-/tmp}/fenk-wm.XXXXXX")
wm=""
trap '[ -n "$wm" ] && { kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; }; rm -f "$log"' EXIT

# The window manager is up once it has claimed the root window's check
# property. On a loaded machine that can take a while; one that died is
# started once more.
wm_up() {
    for _ in $(seq 1 1500); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then return 0; fi
        kill -0 "$wm" 2>/dev/null || return 1
        sleep 0.02
    done
    return 1
}
up=0
for attempt in 1 2; do
    "${wm_cmd[@]}" >"$log" 2>&1 &
    wm=$!
    if wm_up; then up=1; break; fi
    kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; wm=""
done
if [ $up -ne 1 ]; then
    echo "with-window-manager: the window manager did not start; its output:" >&2
    cat "$log" >&2
    exit 2
fi

"$@"
