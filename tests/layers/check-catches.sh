#!/bin/sh
# The layer check itself: on a tree made of violations it must fail and name each of them.
set -eu
here=$(dirname "$0")
status=0
output=$("$1" "$here/check_layers.py" "$here/violations") || status=$?
if [ "$status" -ne 1 ]; then
    printf '%s\n' "$output"
    echo "the check ended with status $status, not 1"
    exit 1
fi
printf '%s\n' "$output" | diff -u "$here/violations/expected.txt" -
