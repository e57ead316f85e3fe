#!/usr/bin/env bash
# The station's own TNC beside a plain TNC-2, whole processes side by side:
# the real kvor binary, headless, hears 1000 lines a second from 60
# stations for SECONDS seconds from a TNC-2 on a pseudo-terminal, as KISS
# frames from a KISS TNC on TCP, and as feed lines from a feed server (both
# for its own TNC), and, to tell the transport's share, from a TNC-2 on
# TCP; each played by kvor-latency, the four in turn, PAIRS times over, so
# that each ratio is taken from runs next to each other while the machine's
# speed drifts.  For each round: the station's CPU time as a share of one
# core for each, KISS / TNC-2, feed / TNC-2 and KISS / TNC-2 on TCP.
#
# Goal: KISS at most 1.2 times the CPU of the TNC-2.
#
# A benchmark, not a test: it judges nothing.
# Usage: bench/airs.sh [BUILD_DIR] [SECONDS] [PAIRS]
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
pairs=${3:-5}
latency="$build/kvor-latency"
[ -x "$latency" ] && [ -x "$build/kvor" ] || { echo "build $build first (kvor and kvor-latency)" >&2; exit 2; }
cpu() {   # kvor-latency options; prints the station's CPU share
    "$latency" --kvor "$build/kvor" --rate 1000 --seconds "$seconds" --stations 60 --summary "$@" 2>&1 |
        sed -n 's/^summary:.* cpu=\([^ ]*\).*/\1/p'
}
printf '%-6s %9s %9s %9s %9s %10s %10s %10s\n' round "tnc2 %" "kiss %" "feed %" "tcp %" "kiss/tnc2" "feed/tnc2" "kiss/tcp"
kr=() fr=() tr=()
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
for ((i = 1; i <= pairs; i++)); do
    p=$(cpu) k=$(cpu --kiss) f=$(cpu --feed) t=$(cpu --tcp)
    a=$(ratio "$k" "$p") b=$(ratio "$f" "$p") c=$(ratio "$k" "$t")
    kr+=("$a") fr+=("$b") tr+=("$c")
    printf '%-6s %9s %9s %9s %9s %10s %10s %10s\n' "$i" "$p" "$k" "$f" "$t" "$a" "$b" "$c"
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
printf '%-6s %9s %9s %9s %9s %10s %10s %10s\n' median "" "" "" "" "$(median "${kr[@]}")" "$(median "${fr[@]}")" "$(median "${tr[@]}")"
