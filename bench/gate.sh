#!/usr/bin/env bash
# A gateway under load: the real kvor binary, headless, its radio a KISS TNC
# over TCP and its feed beside it (--feed), both played by kvor-tncsim on
# the built-in gateway's scenario with a steady load on top: RADIO frames a
# second on the radio (--radio-rate) and FEED lines a second on the feed
# (--feed-rate), for MINUTES minutes.  Then the simulator stops, the
# station gets three seconds to take what is still on its way, and stops.
#
# Reported: the station's CPU time as a share of one core over the run,
# its memory (VmHWM), the lines each link carried to the station and the
# lines its trace shows it handled (the difference is lost), the feed's
# lines dropped for a busy station, and the gateway's counts each way as
# the station and its feed's endpoint summed them up.
#
# Goals: no line lost either way; at most 5 % of a core.
# A benchmark, not a test: it judges nothing.
# Usage: bench/gate.sh [BUILD_DIR] [MINUTES] [RADIO] [FEED]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
minutes=${2:-10}
radio_rate=${3:-5}
feed_rate=${4:-100}
src=$(cd "$(dirname "$0")/.." && pwd)
[ -x "$build/kvor" ] && [ -x "$build/kvor-tncsim" ] || { echo "build $build first (kvor and kvor-tncsim)" >&2; exit 2; }
export KVOR_MAPS_DIR="$src/maps"
work=$(mktemp -d "${TMPDIR:-/tmp}/kvor-bench-gate.XXXXXX")
sim_pid="" kvor_pid=""
cleanup() {
    for p in $kvor_pid $sim_pid; do kill -TERM "$p" 2>/dev/null || true; done
    sleep 0.2
    for p in $kvor_pid $sim_pid; do kill -KILL "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

"$build/kvor" --new-station station >/dev/null
printf '%s\r\n' "N0TEST    000000 @000000/3858.50N/07629.00W-Gateway under load" "COM1:" "TNC" "-1 " "9600" " 0 " \
    " 39 " " 76.5 " " 64 " "" "WIDE1-1,WIDE2-1" "" " 0 " " 0 " "COM2:" "4800" " 0 " " 0 " " 60 " "-1 " " 0 " "-1 " \
    > station/CFIG212.KVO
echo 13579 > passcode
chmod 600 passcode

"$build/kvor-tncsim" --kiss --tcp 0 --feed 0 --radio-rate "$radio_rate" --feed-rate "$feed_rate" --log sim.log \
    > sim.out 2> sim.err &
sim_pid=$!
for _ in $(seq 50); do [ "$(wc -l < sim.out)" -ge 2 ] && break; sleep 0.1; done
radio=$(sed -n 1p sim.out) feed=$(sed -n 2p sim.out)
"$build/kvor" --headless --dir station --com1 "$radio" --com2 none --feed "${feed#feed:}" \
    --feed-passcode-file passcode --trace trace.txt < /dev/null > kvor.out 2>&1 &
kvor_pid=$!
tck=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
start=$(date +%s.%N)
t0=$(ticks "$kvor_pid")
echo "== a gateway: $radio_rate frames/s on the radio, $feed_rate lines/s on the feed, $minutes min, headless"
sleep "$(awk -v m="$minutes" 'BEGIN { print m * 60 }')"
kill -TERM "$sim_pid"
wait "$sim_pid" 2>/dev/null || true
sim_pid=""
sleep 3
t1=$(ticks "$kvor_pid")
end=$(date +%s.%N)
hwm=$(awk '/VmHWM/ {print $2, $3}' "/proc/$kvor_pid/status")
kill -TERM "$kvor_pid"
wait "$kvor_pid" 2>/dev/null || true
kvor_pid=""

cpu=$(awk -v a="$t0" -v b="$t1" -v s="$start" -v e="$end" -v t="$tck" 'BEGIN { printf "%.2f", 100 * (b - a) / t / (e - s) }')
# What each link gave the station: the feed server's packet lines (not its
# own "#" lines), and the frames the KISS TNC passed on (its summary).
fed=$(awk '$2 == "feed" && $3 == ">" && $4 !~ /^#/' sim.log | wc -l)
heard=$(sed -n 's/^kvor: kiss-tcp:[^ ]*: packets heard \([0-9]*\).*/\1/p' kvor.out)
feed_traced=$(awk -F'\t' '$2 ~ /~$/' trace.txt | wc -l)
radio_traced=$(awk -F'\t' '$2 !~ /~$/ && $2 !~ /^G>/' trace.txt | wc -l)
busy=$(sed -n 's/.*lines dropped (the station was busy) \([0-9]*\).*/\1/p' kvor.out)
echo "station CPU ${cpu} % of a core, memory ${hwm}"
echo "feed:  ${fed} lines served, ${feed_traced} handled, lost $((fed - feed_traced)), dropped for a busy station ${busy:-0}"
echo "radio: ${heard:-0} frames heard, ${radio_traced} handled, lost $((${heard:-0} - radio_traced))"
echo "trace: $(awk -F'\t' '$2 == "G>FD"' trace.txt | wc -l) gated to the feed, $(awk -F'\t' '$2 == "G>RF"' trace.txt | wc -l) to the radio"
grep -E '^kvor: (gateway|kiss-tcp)' kvor.out
