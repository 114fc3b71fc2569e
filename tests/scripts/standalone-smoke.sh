#!/usr/bin/env bash
# Starts the standalone program with no audio device, keeps it up for a few
# seconds, then asks it to quit (SIGINT is JUCE's quit request) and expects a
# clean exit.
set -u
program="$1"
if [ -z "${DISPLAY:-}" ]; then
    echo "no X display: run the tests under xvfb-run"; exit 1
fi
"$program" &
pid=$!
sleep 4
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"; echo "the program exited early with status $?"; exit 1
fi
kill -INT "$pid"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not quit within 10 s"; kill -9 "$pid"; exit 1
fi
wait "$pid"; rc=$?
[ $rc -eq 0 ] || { echo "the program quit with status $rc"; exit 1; }
echo "standalone started, stayed up and quit cleanly"
