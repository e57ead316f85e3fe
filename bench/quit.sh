#!/usr/bin/env bash
# SIGTERM in a flood: the real kvor binary, headless, hears 50,000 lines a
# second on a pseudo-terminal (a TNC-2), on a KISS TNC over TCP and on a
# feed server (its own TNC), played by kvor-latency; five seconds in, while
# the lines still come, it gets SIGTERM.  For each: how long it took to end,
# its exit status, whether it wrote BACKUP.BK, and what its own TNC said of
# the lines it heard and dropped.
#
# Goal: each ends within 2 seconds with BACKUP.BK written (a service
# manager sends SIGKILL after 10).
#
# A benchmark, not a test: it judges nothing (tests/link_flood_test.cpp
# checks the outcome with a generous bound).
# Usage: bench/quit.sh [BUILD_DIR] [RATE] [RUNS]
set -euo pipefail
build=${1:-build}
rate=${2:-50000}
runs=${3:-3}
latency="$build/kvor-latency"
[ -x "$latency" ] && [ -x "$build/kvor" ] || { echo "build $build first (kvor and kvor-latency)" >&2; exit 2; }
for far in pty kiss feed; do
    opt=()
    [ "$far" = pty ] || opt=(--"$far")
    for ((r = 1; r <= runs; r++)); do
        echo "== $far, run $r"
        "$latency" --kvor "$build/kvor" "${opt[@]}" --rate "$rate" --seconds 60 --stations 1000 --quit-after 5 2>&1 |
            grep -E '^(quit|station|kvor-latency)' || true
    done
done
