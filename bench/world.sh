#!/usr/bin/env bash
# A station on the internet feed with a wide filter: the real kvor binary,
# headless, its own TNC logged in to a feed server that kvor-latency plays,
# hears 300 lines a second from 30,000 senders by turns (position reports
# and new status texts, so that the beacon list and the track memory fill
# many times a minute), for MINUTES minutes; then the same with 200,000
# files of earlier days in the station directory, as a station that has
# run for months has them.  For each: the station's CPU time as a share of
# one core, the lines lost, the latency from the line written to the
# station's trace (median and 99th percentile), its memory, the endpoint's
# report, and the files the run left (a log and a track history a minute).
#
# Goals: at most 3 % of a core, with or without the older files; no line
# lost; p99 line to table at most 20 ms; RSS at most 60 MB; one beacon log
# and one track history a minute.
#
# Extra options for the station go in KVOR_STATION_OPTIONS (for example
# "--tables 10000").  A benchmark, not a test: it judges nothing.
# Usage: bench/world.sh [BUILD_DIR] [MINUTES] [OLD_FILES]
set -euo pipefail
build=${1:-build}
minutes=${2:-60}
old=${3:-200000}
latency="$build/kvor-latency"
[ -x "$latency" ] && [ -x "$build/kvor" ] || { echo "build $build first (kvor and kvor-latency)" >&2; exit 2; }
opts=()
for o in ${KVOR_STATION_OPTIONS:-}; do opts+=(--station-option "$o"); done

run() {   # label, then kvor-latency options
    local label=$1
    shift
    echo "== $label"
    "$latency" --kvor "$build/kvor" --feed --rate 300 --seconds $((minutes * 60)) --stations 30000 --files \
        --summary "${opts[@]}" "$@" 2>&1 | grep -E '^(summary|station|files|kvor-latency|all lines|FAULT)'
}
run "300 lines/s from 30,000 senders, $minutes min, headless, on the feed"
run "the same with $old older files in the station directory" --old-files "$old"
