#!/bin/sh
# The AppStream metadata validates without errors, warnings or infos, and its newest
# release is the version being built.
set -eu
metainfo=$1
version=$2

report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || {
    printf '%s\n' "$report"
    exit 1
}
if printf '%s\n' "$report" | grep -E '^ *[EWI]: '; then
    exit 1
fi

# Releases are listed newest first.
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d '"' -f 2)
if [ "$newest" != "$version" ]; then
    echo "newest release in $metainfo is '$newest', the build is $version"
    exit 1
fi
