#!/usr/bin/env bash
# Starts the standalone program with no audio device, keeps it up for a few
# seconds, then asks it to quit and expects a clean exit: once with SIGINT
# (the keyboard break) and once with SIGTERM (a logout, a service stop), which
# must also leave the plug-in state in the program's settings file.
set -u
program="$1"
if [ -z "${DISPLAY:-}" ]; then
    echo "no X display: run the tests under xvfb-run"; exit 1
fi
settings="${HOME}/.config/Fenk.settings"
# Limits in tenths of a second. A sanitizer build (scripts/sanitize.sh)
# starts and quits many times slower: it may take longer.
show_limit=300; quit_limit=200
if ldd "$program" 2>/dev/null | grep -qE 'lib(a|t)san'; then show_limit=600; quit_limit=600; fi

run_and_signal() {
    local signal="$1"
    "$program" &
    local pid=$!
    # Up once its window shows (its signal handlers are in place by then; a
    # busy machine can take a while), then a couple of seconds more.
    local shown=0
    for _ in $(seq 1 $show_limit); do
        kill -0 "$pid" 2>/dev/null || break
        if xwininfo -root -tree 2>/dev/null | grep -q '"Fenk"'; then shown=1; break; fi
        sleep 0.1
    done
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"; echo "the program exited early with status $?"; return 1
    fi
    [ $shown -eq 1 ] || { echo "the program showed no window within $((show_limit / 10)) s"; kill -9 "$pid"; return 1; }
    sleep 2
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"; echo "the program exited early with status $?"; return 1
    fi
    kill "-$signal" "$pid"
    for _ in $(seq 1 $quit_limit); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the program did not quit within $((quit_limit / 10)) s of SIG$signal"; kill -9 "$pid"; return 1
    fi
    wait "$pid"; local rc=$?
    [ $rc -eq 0 ] || { echo "the program quit with status $rc after SIG$signal"; return 1; }
}

run_and_signal INT || exit 1

rm -f "$settings"
run_and_signal TERM || exit 1
if ! grep -q "filterState" "$settings" 2>/dev/null; then
    echo "SIGTERM ended the program without saving its state into $settings"; exit 1
fi
echo "standalone started, stayed up and quit cleanly on SIGINT and SIGTERM (state saved)"
