#!/bin/sh
# The Debian package installs exactly what an install under /usr holds, with no maintainer
# scripts (removing the package then leaves nothing behind), under the project's name and
# Debian version, with a changelog of that version, with the libraries the program links
# (found by dpkg-shlibdeps), the Qt platform plugins and the stations' harmonics as
# dependencies, and a hardened program binary that needs no library search path of its own.
set -eu
build=$1
expected=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
deb=$(sh "$(dirname "$0")/make-package.sh" "$build" "$work")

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
for relation in Depends:libc6 Depends:libqt6core6 Depends:qt6-qpa-plugins Depends:xtide-data \
    Recommends:qt6-wayland Suggests:nodejs Suggests:npm; do
    name=${relation%%:*}
    package=${relation#*:}
    case ", $(field "$name")," in
    *", $package "* | *", $package,"*) ;;
    *)
        echo "$name lacks $package: $(field "$name")"
        fail=1
        ;;
    esac
done

dpkg-deb -x "$deb" "$work/root"
gzip -d -c "$work/root/usr/share/doc/ebbmark/changelog.Debian.gz" >"$work/changelog"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$logged" = "$version" ] || { echo "the changelog's newest entry is $logged"; fail=1; }

program=$work/root/usr/bin/ebbmark
if readelf -d "$program" | grep -E 'RPATH|RUNPATH'; then
    echo "the program carries a library search path"
    fail=1
fi
if ! readelf --dyn-syms -W "$program" | grep -q ' __stack_chk_fail'; then
    echo "the program is built without the stack protector"
    fail=1
fi
exit $fail
