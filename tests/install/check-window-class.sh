#!/bin/sh
# The desktop entry's StartupWMClass is the class the program's window really has on X11, so
# a dock groups the running window with its launcher. Skipped where no Xvfb can start.
set -eu
program=$1
entry=$2

work=$(mktemp -d)
pids=
cleanup() {
    for pid in $pids; do
        kill "$pid" 2>/dev/null || true
    done
    wait
    rm -rf "$work"
}
trap cleanup EXIT

command -v Xvfb >/dev/null || { echo "no Xvfb"; exit 77; }
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
pids=$!
# Xvfb writes its display number once it takes clients.
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:"
    cat "$work/xvfb.log"
    exit 77
fi
DISPLAY=:$(cat "$work/display")
export DISPLAY

XDG_CONFIG_HOME=$work QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids="$program_pid $pids"
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program_pid" | head -n 1) || true
if [ -z "$window" ]; then
    echo "the program showed no window:"
    cat "$work/program.log"
    exit 1
fi

# WM_CLASS(STRING) = "instance", "class"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS([A-Z_]*) = ".*", "\(.*\)"$/\1/p')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
if [ -z "$class" ] || [ "$class" != "$startup_class" ]; then
    echo "the window's class is '$class', the desktop entry's StartupWMClass '$startup_class'"
    exit 1
fi
