#!/usr/bin/env bash
# Builds everything in Debug, RelWithDebInfo and Release with g++ and with
# clang, warnings as errors, and says which builds are clean.  Not part of
# ./test (which builds three of them); run it after changing flags or
# before a release.
#
#   scripts/check-builds.sh [WORK_DIR]    (default: build-matrix)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
work=${1:-build-matrix}
jobs=${KVOR_JOBS:-$(nproc)}
failed=0
for cc in gcc clang; do
    if [ "$cc" = gcc ]; then cxx=g++; else cxx=clang++; fi
    for type in Debug RelWithDebInfo Release; do
        dir=$work/$cc-$type
        CC=$cc CXX=$cxx cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=$type -DKVOR_WERROR=ON >/dev/null &&
            ninja -C "$dir" -j "$jobs" >"$dir.log" 2>&1
        if [ $? -eq 0 ]; then
            echo "$cc $type: clean"
        else
            echo "$cc $type: FAILED (see $dir.log)"
            grep -m 5 -E 'warning|error' "$dir.log"
            failed=1
        fi
    done
done
exit $failed
