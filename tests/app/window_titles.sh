#!/bin/sh
# The captions a user sees under a real window manager: the program starts
# on an empty home under Xvfb and twm; the start-up error dialog must read
# "Kalvora Error Occured" and, once it is answered, the main window
# "Kalvora " + version, with nothing added by the platform. Without a window
# manager the captions are nobody's to show, so the test fails when twm does
# not stay up.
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

# A display number that no X server of this machine uses. Abstract sockets
# are shared with every chroot and container of the same network namespace,
# so /proc/net/unix is asked as well as the lock files.
display_free() {
    [ ! -e "/tmp/.X$1-lock" ] && [ ! -e "/tmp/.X11-unix/X$1" ] \
        && ! grep -q "/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}
number=""
for candidate in $(seq 90 400); do
    if display_free "$candidate"; then number=$candidate; break; fi
done
[ -n "$number" ] || { echo "FAIL: no free X display number"; exit 1; }
export DISPLAY=":$number"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids="$!"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
twm >"$work/twm.log" 2>&1 &
wm=$!
pids="$pids $wm"
window_manager_runs() {
    kill -0 "$wm" 2>/dev/null || { echo "FAIL: no window manager: twm ended"; cat "$work/twm.log"; exit 1; }
}
sleep 1
window_manager_runs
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
window_manager_runs
