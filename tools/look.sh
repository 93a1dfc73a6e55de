#!/bin/sh
# Starts the program under Xvfb and twm on an empty home, waits, saves a
# picture of the screen and ends it again: for looking at what a user sees.
#
#   tools/look.sh <program> <picture.png> [seconds to wait, default 3] [xdotool commands...]
set -eu
program=$1
picture=$2
wait=${3:-3}
shift 3 2>/dev/null || shift $#
here=$(cd "$(dirname "$0")/.." && pwd)
grab=${GRAB_SCREEN:-$here/build/test/bin/grab_screen}
work=$(mktemp -d)
pids=""
trap 'for p in $pids; do kill $p 2>/dev/null || true; done; rm -rf "$work"' EXIT INT TERM
export HOME=${LOOK_HOME:-$work/home} XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 ${LOOK_SCREEN:-1280x1024x24} -nolisten tcp >/dev/null 2>&1 &
pids="$!"
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
twm >"$work/twm.log" 2>&1 &
wm=$!
pids="$pids $wm"
sleep 0.5
kill -0 "$wm" 2>/dev/null || { echo "look.sh: twm ended (missing X fonts?):" >&2; cat "$work/twm.log" >&2; exit 1; }
QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
pids="$pids $!"
sleep "$wait"
[ $# -gt 0 ] && xdotool "$@" && sleep 1
"$grab" "$picture"
