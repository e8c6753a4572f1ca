#!/bin/sh
# The Debian package installs exactly what an install under /usr holds, with no maintainer
# scripts (removing the package then leaves nothing behind), under the project's name and
# version, with the libraries the program links (found by dpkg-shlibdeps) and the Qt
# platform plugins as dependencies.
set -eu
build=$1
expected=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/log" 2>&1 || {
    cat "$work/log"
    exit 1
}
set -- "$work"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "cpack made no single .deb:"
    ls "$work"
    exit 1
fi
deb=$1

dpkg-deb -c "$deb" | sed -n 's|^-.* \./usr/||p' | LC_ALL=C sort >"$work/packaged"
LC_ALL=C sort "$expected" >"$work/expected"
if ! diff -u "$work/expected" "$work/packaged"; then
    echo "the package does not hold the expected files under /usr (- missing, + unexpected)"
    exit 1
fi
if dpkg-deb -c "$deb" | grep -v '^[-d]'; then
    echo "the package holds links or special files"
    exit 1
fi

dpkg-deb -e "$deb" "$work/control"
members=$(cd "$work/control" && echo *)
if [ "$members" != "control md5sums" ]; then
    echo "the package's control members are '$members', expected only control and md5sums"
    exit 1
fi

field() {
    dpkg-deb -f "$deb" "$1"
}
fail=0
[ "$(field Package)" = ebbmark ] || { echo "Package: $(field Package)"; fail=1; }
[ "$(field Version)" = "$version" ] || { echo "Version: $(field Version), expected $version"; fail=1; }
for dependency in libc6 libqt6core6 qt6-qpa-plugins; do
    case ", $(field Depends)," in
    *", $dependency "* | *", $dependency,"*) ;;
    *)
        echo "Depends lacks $dependency: $(field Depends)"
        fail=1
        ;;
    esac
done
exit $fail
