#!/bin/sh
# Every option that --help lists appears in the man page, the README and the help page.
# Usage: check-documented-options.sh EBBMARK SOURCE_DIR
set -eu
ebbmark=$1
source_dir=$2

help=$("$ebbmark" --help)
# The option lines of the list begin with two blanks and a dash; their continuations do not.
options=$(printf '%s\n' "$help" | sed -n '/^Options:/,$p' | grep -E '^  -' |
    sed -E 's/^  ((-[a-zA-Z0-9], )?--[a-z0-9-]+).*/\1/; s/, / /')
if [ -z "$options" ]; then
    echo "--help lists no options:"
    printf '%s\n' "$help"
    exit 1
fi

# The man page's roff, read as text: \- is a dash, \fB and the like change the font.
man_text=$(sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/\\f\(..//g' "$source_dir/dist/ebbmark.1")
readme_text=$(cat "$source_dir/README.md")
html_text=$(cat "$source_dir/res/ebbmark.html")

missing=0
check() {
    # A whole option: no letter, digit or dash on either side.
    if ! printf '%s\n' "$2" | grep -qE -- "(^|[^a-zA-Z0-9-])$3([^a-zA-Z0-9-]|\$)"; then
        echo "$1 does not mention $3"
        missing=1
    fi
}
for option in $options; do
    check dist/ebbmark.1 "$man_text" "$option"
    check README.md "$readme_text" "$option"
    check res/ebbmark.html "$html_text" "$option"
done
exit $missing
