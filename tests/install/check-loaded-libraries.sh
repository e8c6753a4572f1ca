#!/bin/sh
# Each mode loads only the part of Qt it uses: the headless modes Qt Core alone, never Qt Gui,
# Qt Widgets or OpenGL; a picture, a plot or the tide book's PDF Qt Gui but not Qt Widgets. The dynamic linker
# lists every library it loads (LD_DEBUG=files).
set -eu
program=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC XDG_CONFIG_HOME="$work" XDG_RUNTIME_DIR="$work"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# loaded ARGUMENTS...: the file names of the libraries the program loads for ARGUMENTS.
loaded() {
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/debug" "$program" "$@" >/dev/null
    sed -n 's|.*file=\([^ ]*\) .*generating link map.*|\1|p' "$work"/debug.* | sed 's|.*/||'
    rm -f "$work"/debug.*
}

status=0
for mode in "--print" "--json" "--table --days 7" "--table --month 2027-01" "--version" "--help"; do
    # shellcheck disable=SC2086 # each mode is its options
    if found=$(loaded $mode | grep -E '^lib(Qt6Gui|Qt6Widgets|OpenGL|GL|EGL)'); then
        echo "ebbmark $mode loads $(echo $found)"
        status=1
    fi
done

for mode in --render --plot --pdf; do
    picture=$(loaded $mode "$work/tide.$([ $mode = --pdf ] && echo pdf || echo png)")
    if ! printf '%s\n' "$picture" | grep -q '^libQt6Gui'; then
        echo "ebbmark $mode does not load Qt Gui: $(echo $picture)"
        status=1
    fi
    if printf '%s\n' "$picture" | grep -q '^libQt6Widgets'; then
        echo "ebbmark $mode loads Qt Widgets"
        status=1
    fi
done
exit $status
