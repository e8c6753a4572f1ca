#!/bin/sh
# lintian finds nothing in the Debian package: no error, no warning, and no information
# that the package's own overrides do not answer with a reason.
set -eu
build=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
deb=$(sh "$(dirname "$0")/make-package.sh" "$build" "$work")

# Only the tags count: lintian also talks on standard error, e.g. when run as root.
status=0
report=$(lintian --display-info --fail-on error,warning,info --tag-display-limit 0 "$deb" \
    2>"$work/lintian.log") || status=$?
if [ "$status" -ne 0 ] || [ -n "$report" ]; then
    printf '%s\n' "$report"
    cat "$work/lintian.log"
    exit 1
fi
