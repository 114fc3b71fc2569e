#!/usr/bin/env bash
# with-display-refresh.sh HZ COMMAND [ARGS...]
# Inside scripts/with-private-display.sh: gives the X server's screen a mode
# with a refresh rate (Xvfb's own mode has none, and JUCE then paces each
# window's refresh at 100 Hz), as a real display has, then runs COMMAND.
#   scripts/with-private-display.sh bench/with-display-refresh.sh 60 taskset -c 13 build/bench/fenk_bench_editoropen idle 1 30
set -euo pipefail
hz="$1"; shift
command -v xrandr >/dev/null 2>&1 || { echo "with-display-refresh: xrandr is missing (scripts/setup.sh installs it)" >&2; exit 2; }
read -r w h < <(xrandr | sed -n 's/.* current \([0-9]*\) x \([0-9]*\),.*/\1 \2/p')
# A CVT-like timing: blanking of 15 % across and 4 % down.
ht=$(( w * 115 / 100 )); vt=$(( h * 104 / 100 ))
clock=$(awk -v a="$ht" -v b="$vt" -v r="$hz" 'BEGIN { printf "%.3f", a * b * r / 1e6 }')
name="${w}x${h}_${hz}"
xrandr --newmode "$name" "$clock" "$w" "$((w + 8))" "$((w + 16))" "$ht" "$h" "$((h + 2))" "$((h + 4))" "$vt" +hsync +vsync
xrandr --addmode screen "$name"
xrandr --output screen --mode "$name"
echo "display: ${w}x${h} at ${hz} Hz"
exec "$@"
