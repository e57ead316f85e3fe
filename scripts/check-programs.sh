#!/usr/bin/env bash
# Checks that ./run builds every program the README names: each "kvor" and
# "kvor-NAME" in README.md must be a program of the build's "programs"
# target, and ./run must build that target.
#
#   scripts/check-programs.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
BUILD=${1:?usage: check-programs.sh BUILD_DIR SOURCE_DIR}
SOURCE=${2:?usage: check-programs.sh BUILD_DIR SOURCE_DIR}
built=$(ninja -C "$BUILD" -t query programs | sed -n '/^  input:/,/^  outputs:/p' | sed -n 's/^    \([^ ]*\)$/\1/p')
named=$( { echo kvor; grep -o 'kvor-[a-z][a-z0-9]*' "$SOURCE/README.md"; } | sort -u)
missing=0
for p in $named; do
    if ! grep -qx "$p" <<<"$built"; then
        echo "check-programs: README.md names $p, which the \"programs\" target does not build" >&2
        missing=1
    fi
done
grep -q 'ninja -C build programs' "$SOURCE/run" || { echo "check-programs: ./run does not build the \"programs\" target" >&2; missing=1; }
[ "$missing" = 0 ] && echo "check-programs: ./run builds $(echo $named | wc -w) programs: $(echo $named)"
exit $missing
