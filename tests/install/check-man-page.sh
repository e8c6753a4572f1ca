#!/bin/sh
# The man page renders without a warning, and its header names the version being built.
set -eu
page=$1
version=$2

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || {
    printf '%s\n' "$warnings"
    exit 1
}
if [ -n "$warnings" ]; then
    printf '%s\n' "$warnings"
    exit 1
fi

if ! head -n 1 "$page" | grep -qF "\"ebbmark $version\""; then
    echo "the header of $page does not name ebbmark $version:"
    head -n 1 "$page"
    exit 1
fi
