#!/usr/bin/env bash
# Whole-process figures of the station under load: the real kvor binary,
# driven by kvor-latency (which plays the TNC on a pseudo-terminal), hears
# 3, 20, 100 and 1000 monitor lines a second for 30 seconds each, from 60
# stations by turns (position reports and new status texts), headless and
# in a window (under Xvfb when there is no display).  For each run: the
# station's CPU time as a share of one core, its memory (RSS at the end),
# the lines lost, and the latency from the line written to the station's
# trace, median and 99th percentile.  Then bursts of 1000 lines written at
# once on a pseudo-terminal and on TCP, the idle window, and the start-up
# times (exec to the first frame, and to the first frame of the map).
#
# Goals: in a window under 2 % of a core at 20 lines/s and under 10 % at
# 100 lines/s; idle in a window under 0.3 %; headless under 3 % at 1000
# lines/s; no line lost at any rate up to 1000 lines/s or in bursts of 1000
# lines; RSS in a window under 60 MB; exec to the first frame of the map
# in a window under 100 ms.
#
# A benchmark, not a test: ./test does not run it, and it judges nothing.
# Usage: bench/load.sh [BUILD_DIR] [SECONDS_PER_RATE]
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
latency="$build/kvor-latency"
kvor="$build/kvor"
[ -x "$latency" ] && [ -x "$kvor" ] || { echo "build $build first (kvor and kvor-latency)" >&2; exit 2; }

if [ -z "${DISPLAY:-}" ] && [ -z "${KVOR_LOAD_UNDER_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run (scripts/setup.sh installs xvfb)" >&2; exit 2; }
    KVOR_LOAD_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$@"
fi

printf '%-9s %-16s %7s %5s %8s %7s %7s %10s %10s %10s %6s\n' mode load lines lost "cpu %" "rss MB" "peak MB" \
    "median ms" "p99 ms" "p99 clear" visits
row() {   # mode, load, then the summary line of kvor-latency
    local mode=$1 load=$2 line=$3
    local v
    v() { echo "$line" | sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }
    printf '%-9s %-16s %7s %5s %8s %7s %7s %10s %10s %10s %6s\n' "$mode" "$load" "$(v lines)" "$(v lost)" "$(v cpu)" \
        "$(v rss_mb)" "$(v peak_mb)" "$(v median_ms)" "$(v p99_ms)" "$(v clear_p99_ms)" "$(v visits)"
}
run() {   # mode, load label, kvor-latency options
    local mode=$1 load=$2
    shift 2
    local out
    out=$("$latency" --kvor "$kvor" --summary "$@" 2>&1 || true)
    local line
    line=$(echo "$out" | grep '^summary:' || true)
    if [ -z "$line" ]; then
        echo "$mode $load: no figures: $out" >&2
        return
    fi
    row "$mode" "$load" "$line"
}

for mode in headless window; do
    opts=()
    [ "$mode" = window ] && opts=(--window)
    for rate in 3 20 100 1000; do
        run "$mode" "$rate lines/s" --rate "$rate" --seconds "$seconds" --stations 60 "${opts[@]}"
    done
done
run headless "burst 1000, pty" --burst 1000 --stations 60
run headless "burst 1000, TCP" --burst 1000 --stations 60 --tcp
run window "burst 1000, pty" --burst 1000 --stations 60 --window

# The idle window: a configured station with nothing arriving, 10 seconds.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$kvor" --new-station "$dir/st" >/dev/null
printf '%s\r\n' "N0IDLE    000000 @000000/3858.50N/07629.00W-Idle" "COM1:" "TNC" "-1 " "9600" " 0 " \
  " 39 " " 76.5 " " 64 " "" "RELAY" "" " 0 " " 0 " "COM2:" "4800" " 0 " " 0 " " 60 " "-1 " " 0 " > "$dir/st/CFIG212.KVO"
"$kvor" --dir "$dir/st" --com1 none --com2 none </dev/null >/dev/null 2>&1 &
pid=$!
sleep 3
cpu_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{s += $1} END {print s}'; }
t0=$(cpu_ns)
sleep 10
t1=$(cpu_ns)
rss=$(awk '/VmRSS/ {print $2}' /proc/"$pid"/status)
kill -TERM "$pid"; wait "$pid" || true
awk -v a="$t0" -v b="$t1" -v r="$rss" 'BEGIN {
  printf "%-9s %-16s %7s %5s %8.3f %7.1f\n", "window", "idle", "-", "-", (b - a) / 1e9 * 10, r / 1024 }'

echo
"$latency" --kvor "$kvor" --startup 10 | sed 's/^/start-up: /'
"$latency" --kvor "$kvor" --startup 10 --window | sed 's/^/start-up: /'
