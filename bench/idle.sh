#!/usr/bin/env bash
# Whole-process figures of the idle station:
#  - CPU time a headless station uses over 10 seconds of wall time with
#    nothing arriving (goal: under 0.5 % of one core);
#  - the time from start to the first presented frame in a real window
#    (under Xvfb when there is no display).
# Usage: bench/idle.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
kvor="$build/kvor"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp -r "$(dirname "$0")/../maps/." "$dir/" 2>/dev/null || true
# A configured station (TNC on COM1, which stands for nothing), so that it
# runs its main loop: housekeeping, schedule and all, with nothing arriving.
printf '%s\r\n' "N0IDLE    000000 @000000/3858.50N/07629.00W-Idle" "COM1:" "TNC" "-1 " "9600" " 0 " \
  " 39 " " 76.5 " " 64 " "" "RELAY" "" " 0 " " 0 " "COM2:" "4800" " 0 " " 0 " " 60 " "-1 " " 0 " > "$dir/CFIG212.KVO"

"$kvor" --headless --dir "$dir" --com1 none --com2 none </dev/null &
pid=$!
sleep 2   # past start-up
# CPU time of all the station's threads in nanoseconds.
cpu_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{s += $1} END {print s}'; }
t0=$(cpu_ns)
sleep 10
t1=$(cpu_ns)
kill -TERM "$pid"; wait "$pid" || true
awk -v a="$t0" -v b="$t1" 'BEGIN {
  cpu = (b - a) / 1e9;
  printf "idle headless station: %.4f s of CPU in 10 s of wall time = %.3f %% of one core\n", cpu, cpu * 10 }'

display_cmd=()
if [ -z "${DISPLAY:-}" ]; then display_cmd=(xvfb-run -a -s "-screen 0 1600x1200x24"); fi
out=$("${display_cmd[@]}" bash -c "\"$kvor\" --timing --dir \"$dir\" --com1 none --com2 none </dev/null & p=\$!; sleep 3; kill -TERM \$p; wait \$p" 2>&1 || true)
echo "$out" | grep -o 'first frame presented .*' || echo "no frame was presented: $out"
