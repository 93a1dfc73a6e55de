#!/bin/sh
# The captions a user sees under a real window manager: the program starts
# on an empty home under Xvfb and twm; the start-up error dialog must read
# "Kalvora Error Occured" and, once it is answered, the main window
# "Kalvora " + version, with nothing added by the platform.
#
#   window_titles.sh <program> <version>
set -eu
program=$1
version=$2
work=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# A free display number, told by the server itself.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids="$!"
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
twm >"$work/twm.log" 2>&1 &
pids="$pids $!"
QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
pids="$pids $!"

window_named() {
    timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}
expect_name() {
    actual=$(xdotool getwindowname "$1")
    if [ "$actual" != "$2" ]; then
        echo "FAIL: the window reads \"$actual\", expected \"$2\""
        exit 1
    fi
    echo "PASS: \"$actual\""
}

dialog=$(window_named '^Kalvora Error Occured')
[ -n "$dialog" ] || { echo "FAIL: no start-up error dialog"; cat "$work/program.log"; exit 1; }
expect_name "$dialog" "Kalvora Error Occured"

xdotool windowfocus --sync "$dialog" key Return
main=$(window_named "^Kalvora $version")
[ -n "$main" ] || { echo "FAIL: no main window"; cat "$work/program.log"; exit 1; }
expect_name "$main" "Kalvora $version"
