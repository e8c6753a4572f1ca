#!/bin/sh
# An install into a DESTDIR holds exactly the expected files, each fit for its use: the
# program runs, tells its version and finds its help page where it looks, the icon theme
# has the desktop entry's icon at every size from 16 to 256, and the AppStream metadata
# fits the tree.
set -eu
build=$1
expected=$2
bindir=$3
datadir=$4
data_dir_from_bin=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/usr
root=$work/stage$prefix

DESTDIR=$work/stage cmake --install "$build" --prefix "$prefix" >"$work/log" 2>&1 || {
    cat "$work/log"
    exit 1
}

(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed"
LC_ALL=C sort "$expected" >"$work/expected"
if ! diff -u "$work/expected" "$work/installed"; then
    echo "the install does not hold the expected files (- missing, + unexpected)"
    exit 1
fi

help_page=$root/$bindir/$data_dir_from_bin/ebbmark.html
if [ ! -s "$help_page" ]; then
    echo "no help page where the installed program looks for it: $help_page"
    exit 1
fi

told=$(XDG_CONFIG_HOME=$work "$root/$bindir/ebbmark" --version)
case $told in
"ebbmark "?*) ;;
*)
    echo "the installed program's --version tells no version: $told"
    exit 1
    ;;
esac

# A picture needs the library the program loads for it from the package's own directory.
if ! TZ=UTC XDG_CONFIG_HOME=$work "$root/$bindir/ebbmark" --render "$work/tide.png" ||
    ! file "$work/tide.png" | grep -q "PNG image data, 875 x 570,"; then
    echo "the installed program draws no picture"
    exit 1
fi

icon=$(sed -n 's/^Icon=//p' "$root/$datadir"/applications/*.desktop)
# Every size of the hicolor theme from 16 to 256.
for size in 16 22 24 32 36 48 64 72 96 128 192 256; do
    png=$root/$datadir/icons/hicolor/${size}x$size/apps/$icon.png
    if ! file "$png" | grep -q "PNG image data, $size x $size,"; then
        echo "icon '$icon' at $size x $size is missing or of another size: $(file "$png")"
        exit 1
    fi
done

report=$(appstreamcli validate-tree --no-net "$work/stage" 2>&1) || {
    printf '%s\n' "$report"
    exit 1
}
