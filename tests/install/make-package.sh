#!/bin/sh
# Builds the Debian package of build tree $1 into directory $2, away from the build tree's
# own output, and prints the package's path.
set -eu
build=$1
dir=$2

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$dir" >"$dir/cpack.log" 2>&1 || {
    cat "$dir/cpack.log" >&2
    exit 1
}
set -- "$dir"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "cpack made no single .deb:" >&2
    ls "$dir" >&2
    exit 1
fi
echo "$1"
