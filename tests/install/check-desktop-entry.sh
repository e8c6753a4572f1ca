#!/bin/sh
# The desktop entry passes desktop-file-validate without a single remark.
set -eu
report=$(desktop-file-validate "$1" 2>&1) || status=$?
if [ "${status:-0}" -ne 0 ] || [ -n "$report" ]; then
    printf '%s\n' "$report"
    exit 1
fi
