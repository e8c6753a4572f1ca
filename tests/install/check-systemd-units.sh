#!/bin/sh
# The offered daily timer: both units pass systemd's own check, and the service's command
# line, run by the built program, stores a reference high tide from the station it names.
set -eu
dist=$1
program=$2

if ! command -v systemd-analyze >/dev/null; then
    echo "systemd-analyze is missing"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/units" "$work/man/man1" "$work/config"
cp "$dist/ebbmark.1" "$work/man/man1/"
cp "$dist/ebbmark-high-tide.timer" "$work/units/"
# systemd looks the program up in its own search path, where this build is not.
sed "s|^ExecStart=ebbmark |ExecStart=$program |" "$dist/ebbmark-high-tide.service" \
    >"$work/units/ebbmark-high-tide.service"
if ! MANPATH=$work/man systemd-analyze verify \
    "$work/units/ebbmark-high-tide.timer" "$work/units/ebbmark-high-tide.service"; then
    echo "systemd-analyze refuses the units"
    exit 1
fi

arguments=$(sed -n 's/^ExecStart=ebbmark //p' "$dist/ebbmark-high-tide.service")
if [ -z "$arguments" ]; then
    echo "the service runs no ebbmark command"
    exit 1
fi
# The arguments are quoted alike for systemd and for the shell.
eval "set -- $arguments"
if ! XDG_CONFIG_HOME=$work/config TZ=UTC "$program" "$@"; then
    echo "the service's command failed: ebbmark $arguments"
    exit 1
fi
if ! grep -q '^Location=San Francisco$' "$work/config/ebbmark.INI"; then
    echo "the service's command stored no high tide of its station:"
    cat "$work/config/ebbmark.INI"
    exit 1
fi
