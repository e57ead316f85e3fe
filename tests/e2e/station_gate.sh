#!/usr/bin/env bash
# The real station as a gateway: kvor-tncsim plays both ends of the
# built-in gateway's scenario (a KISS TNC over TCP for the radio, --kiss
# --tcp 0, and its feed server, --feed 0, four times as fast as the
# clock), and kvor (headless) runs with --com1 kiss-tcp:... and --feed.
#
# With a passcode: the feed server receives the radio's packets with qAR
# and the station's call after their path as heard, and none of those a
# gateway keeps off the feed (NOGATE, RFONLY, TCPIP, a third-party packet
# from the internet, a query, the second copy of a packet, broken
# headers); the headquarters' message from the feed reaches the radio as
# a third-party packet for the field station heard directly, with the
# headquarters' position after it, and none for the one heard only through
# the digipeater; the field station's acknowledgement comes back through
# the station to the feed; what the station put on the radio never goes
# back to the feed; the station's trace shows each gated packet and the
# feed's lines marked.  Without a passcode nothing but the login goes to
# the feed and nothing from it to the radio.
#
# Usage: station_gate.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init gate "$@"

# The feed server's side of the log: "  12.345 feed < text".
feed_lines() { awk '$2 == "feed" && $3 == "<" { sub(/^ *[0-9.]+ feed < /, ""); print }' "$1"; }
has_feed() { feed_lines "$1" | grep -q -- "$2"; }
has_log() { grep -q -- "$2" "$1"; }

run_gate() {   # run_gate LOG SECONDS CONDITION... [-- kvor options]
    local log=$1 seconds=$2; shift 2
    local cond=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do cond+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    start_sim "$log" --kiss --tcp 0 --feed 0 --speed 4
    local feed
    feed=$(sed -n 2p sim.out)
    case "$endpoint:$feed" in kiss-tcp:127.0.0.1:*:feed:127.0.0.1:*) ;;
        *) fail "kvor-tncsim printed '$endpoint' and '$feed'"; exit 1 ;; esac
    start_kvor "$endpoint" --feed "${feed#feed:}" "$@"
    wait_for "$seconds" "${cond[@]}" || true
    # What the condition saw may still be on its way through the station.
    sleep 1
    gone "$kvor_pid" && { cat kvor.out; fail "the station ended by itself"; exit 1; }
    stop_kvor
    sleep 0.3
    stop_sim
}

cd "$work"
new_station
# Today's path, so that the digipeater of the scenario repeats the station,
# and every destination taken from the start (line 22).
sed -i '11s/.*/WIDE1-1,WIDE2-1\r/' station/CFIG212.KVO
printf '%s\r\n' "-1 " >> station/CFIG212.KVO
"$tncsim" --print-gate > net.txt

# ---- A verified gateway -----------------------------------------------------------
echo 13579 > passcode
chmod 600 passcode
run_gate sim1.log 40 has_feed sim1.log '^N3FLD>XNET,WIDE1-1,qAR,N0TEST::W3EOC    :ack12$' -- --feed-passcode-file passcode

grep -q '> # logresp N0TEST verified' sim1.log && pass "the feed's login was verified" || fail "no verified login"
for want in '^N3FLD>XNET,WIDE1-1,qAR,N0TEST:=3858.90N/07629.60W-Start and finish, aid station 1$' \
            '^N3RST>XNET,W3DIG\*,WIDE2-1,qAR,N0TEST:=3903.10N/07624.20W-Rest stop 2, Sandy Point$' \
            '^W3DIG>BEACON,qAR,N0TEST:!3900.72N/07623.88W#WIDE digi, Sandy Point$' \
            '^N3SAG-9>XNET,W3DIG\*,WIDE2-1,qAR,N0TEST:@' \
            '^N0TEST>KVOR,TCPIP\*:@[0-9]\{6\}/3858.50N/07629.00W-Test station$'; do
    has_feed sim1.log "$want" && pass "gated to the feed: $(feed_lines sim1.log | grep -m1 -- "$want")" ||
        fail "not gated to the feed: $want"
done
for not in 'N3NET>' 'N3LOC>' 'W3GATE>' 'N3OLD>' '^N3FLD>[^:]*:?KVOR?' 'N3LONGCALL' 'N3X>' '}W3EOC'; do
    has_feed sim1.log "$not" && fail "gated to the feed though it must not be: $(feed_lines sim1.log | grep -m1 -- "$not")" ||
        pass "kept off the feed: $not"
done
n=$(feed_lines sim1.log | grep -c -- '^N3RST>XNET,[^:]*:>Rest stop 2: 14 riders through$' || true)
[ "$n" -eq 1 ] && pass "the packet heard twice within seconds went to the feed once" ||
    fail "the packet heard twice within seconds went to the feed $n times"
grep -q 'feed refused' sim1.log && fail "the feed server refused a line: $(grep -m1 'feed refused' sim1.log)" ||
    pass "the feed server refused nothing"

has_log sim1.log ' air tx N0TEST>KVOR,WIDE1-1,WIDE2-1:}W3EOC>XNET,TCPIP,N0TEST\*::N3FLD    :Meet at the field{12$' &&
    pass "the feed's message went out on the radio as a third-party packet" ||
    fail "no third-party packet of the feed's message on the radio"
has_log sim1.log ' air tx N0TEST>KVOR,WIDE1-1,WIDE2-1:}W3EOC>XNET,TCPIP,N0TEST\*:=3858.35N/07630.20Wo Ride headquarters' &&
    pass "the sender's position followed it" || fail "the sender's position did not follow the message"
grep -q 'air tx N0TEST>.*}W3EOC>XNET,TCPIP,N0TEST\*::N3RST' sim1.log &&
    fail "a message went to a station heard only through the digipeater" ||
    pass "no message to the station heard only through the digipeater"
has_feed sim1.log '^N3FLD>XNET,WIDE1-1,qAR,N0TEST::W3EOC    :ack12$' &&
    pass "the field station's acknowledgement came back to the feed" || fail "no acknowledgement on the feed"
n=$(grep -c ' air tx N0TEST>.*}' sim1.log || true)
[ "$n" -le 10 ] && pass "$n third-party packets on the radio" || fail "$n third-party packets on the radio"

grep -q 'gateway verified; to the feed [1-9]' kvor.out && pass "the station's summary: $(grep -m1 'gateway verified' kvor.out)" ||
    { cat kvor.out; fail "no gateway summary at the end"; }
grep -q 'gateway feed:127.0.0.1:[0-9]*: verified, .*lines gated to the server [1-9]' kvor.out &&
    pass "the feed's summary: $(grep -m1 'gateway feed:' kvor.out)" || fail "no feed summary at the end"
grep -qP '\tG>FD\tN3FLD\t-1$' trace.txt && pass "the trace shows packets gated to the feed" || fail "no G>FD in the trace"
grep -qP '\tG>RF\tW3EOC\t-1$' trace.txt && pass "the trace shows packets gated to the radio" || fail "no G>RF in the trace"
grep -qP '\t...~\tW3EOC\t' trace.txt && pass "the trace marks the feed's lines" || fail "no line of the feed marked in the trace"
tr -d '\r' < station/BACKUP.BK > backup.txt 2>/dev/null || fail "no BACKUP.BK after SIGTERM"
for call in N3FLD W3EOC K3WEB; do
    grep -q "^$call " backup.txt && pass "in the tables: $call" || fail "not in the tables: $call"
done
find station -type f ! -name '*.map' -exec grep -qw 13579 sim1.log kvor.out trace.txt {} + &&
    fail "the passcode is in a file written" || pass "the passcode is in no file written"

# ---- Without a passcode: the feed only listens ------------------------------------
mv trace.txt trace1.txt
run_gate sim2.log 20 has_log sim2.log '> # logresp N0TEST unverified' --
grep -q '> # logresp N0TEST unverified' sim2.log && pass "the login without a passcode is unverified" ||
    fail "no unverified login"
n=$(feed_lines sim2.log | wc -l)
[ "$n" -eq 1 ] && pass "only the login went to the feed" || fail "$n lines went to the feed: $(feed_lines sim2.log | sed -n 2p)"
grep -q ' air tx N0TEST>.*}' sim2.log && fail "an unverified gateway put the feed on the radio" ||
    pass "nothing of the feed went to the radio"
grep -q 'gateway unverified: nothing gated' kvor.out && pass "the summary says it: $(grep -m1 'gateway unverified' kvor.out)" ||
    { cat kvor.out; fail "the summary does not say the feed was unverified"; }

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
