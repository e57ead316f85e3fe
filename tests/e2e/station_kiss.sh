#!/usr/bin/env bash
# The real station with its own TNC on a KISS TNC over TCP, and a TNC-2 on
# TCP that goes away and comes back.
#
# Part 1: kvor-tncsim plays a KISS TNC on a TCP port (--kiss --tcp 0) and
# kvor (headless) runs with --com1 kiss-tcp:127.0.0.1:PORT.  From the
# simulator's log the test checks that the station's beacon, position and
# net queries went on the air as frames from N0TEST via RELAY (never as
# NOCALL), that the digipeater's copies came back, and, after the KISS TNC
# is stopped and started again on the same port, that the outage was said
# once and the station went on sending through the new connection.  Ended
# by SIGTERM, the station writes BACKUP.BK: the heard stations must be in
# its LATEST and POSITS records.
#
# Part 2: the same with a TNC-2 on TCP (--tcp PORT, --com1 tcp:...): a TNC
# that comes back is a fresh TNC, so the station must initialise it again,
# path and call included, before its next beacon.
#
# Usage: station_kiss.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init kiss "$@"

# "air tx" packets of a log: the station's own, as the air carried them.
air_tx() { grep -F ' air tx ' "$1" 2>/dev/null | sed 's/^ *[0-9.]* air tx //' || true; }
count_tx() { air_tx "$1" | grep -c -- "$2" || true; }
sent_at_least() { [ "$(count_tx "$1" "$2")" -ge "$3" ] || gone "$kvor_pid"; }

cd "$work"
new_station

cat > net.txt <<'EOF'
seed 5
digi W3DIG RELAY delay 0.5
at 3 N3FIX>BEACON:!3900.00N/07630.00W#Fixed site on the hill
at 4 K3MOB-9>KVOR,WIDE2-1:@221530/3855.20N/07628.10W>090/035/Mobile on US-50
at 5 W3TXT>CQ:Just a status text
at 6 N3LONGCALL>BEACON:a call no frame can carry
at 7 raw cmd:N3X>KVOR:no packet at all
EOF

beacon='N0TEST>KVOR,RELAY:@[0-9]\{6\}/KVOR 2\.12 on line\.$'
position='N0TEST>KVOR,RELAY:@[0-9]\{6\}/3858\.50N/07629\.00W-Test station$'
query='N0TEST>KVOR,RELAY:?KVOR?$'

# ---- Part 1: KISS over TCP ------------------------------------------------------
start_sim sim1.log --kiss --tcp 0
case "$endpoint" in kiss-tcp:127.0.0.1:*) ;; *) fail "kvor-tncsim --kiss printed '$endpoint'"; exit 1 ;; esac
port=${endpoint##*:}
start_kvor "$endpoint"

# The second query goes out at the second housekeeping, and when that comes
# late (the station busy, the machine loaded) it can be the one that also
# sends the second beacon, the query just after it: both are waited for.
two_beacons_two_queries() { sent_at_least sim1.log "$beacon" 2 && sent_at_least sim1.log "$query" 2; }
wait_for 60 two_beacons_two_queries || true
gone "$kvor_pid" && { cat kvor.out; fail "the station ended by itself"; exit 1; }
[ "$(count_tx sim1.log "$beacon")" -ge 2 ] && pass "the beacon went out as frames: $(air_tx sim1.log | grep -m1 -- "$beacon")" ||
    fail "fewer than two beacons on the air: $(air_tx sim1.log | head -5)"
[ "$(count_tx sim1.log "$position")" -ge 1 ] && pass "the position went out as a frame" || fail "no position on the air"
[ "$(count_tx sim1.log "$query")" -eq 2 ] && pass "the net query went out twice" ||
    fail "the net query went out $(count_tx sim1.log "$query") times"
if air_tx sim1.log | grep -qv '^N0TEST>'; then
    fail "a packet went out under another call: $(air_tx sim1.log | grep -v '^N0TEST>' | head -2)"
else
    pass "every packet went out as N0TEST, the first query too"
fi
grep -q ' air digi N0TEST>KVOR,RELAY\*:?KVOR?$' sim1.log && pass "the digipeater repeated the station's query" ||
    fail "no digipeated copy of the query"
grep -q ' air lost N3LONGCALL>BEACON' sim1.log && grep -q ' air lost cmd:N3X' sim1.log &&
    pass "what no frame can carry stayed off the KISS line" || fail "the lost lines are not in the log"
# The KISS TNC goes away and comes back on the same port: said once.
stop_sim
sleep 2
start_sim sim2.log --kiss --tcp "$port"
wait_for 60 sent_at_least sim2.log 'N0TEST>KVOR,RELAY:' 1 || true
gone "$kvor_pid" && { cat kvor.out; fail "the station ended by itself"; exit 1; }
if [ "$(count_tx sim2.log 'N0TEST>KVOR,RELAY:')" -ge 1 ]; then
    pass "after the KISS TNC came back the station sent through it: $(air_tx sim2.log | head -1)"
else
    fail "nothing went out through the KISS TNC that came back"
fi
went=$(grep -c "kiss-tcp:127.0.0.1:$port: .*trying again" kvor.out || true)
back=$(grep -c "kiss-tcp:127.0.0.1:$port: back" kvor.out || true)
[ "$went" -eq 1 ] && [ "$back" -eq 1 ] && pass "the outage was said once: $(grep -m1 'trying again' kvor.out)" ||
    fail "the outage was said $went times and the return $back times: $(cat kvor.out)"
grep -q ' < \\xC0\\x01' sim2.log && pass "the new connection got the KISS parameters first" ||
    fail "no KISS parameters on the new connection"
stop_kvor
stop_sim

tr -d '\r' < station/BACKUP.BK > backup.txt 2>/dev/null || fail "no BACKUP.BK after SIGTERM"
for want in "N3FIX     ...... Fixed site on the hill" "K3MOB-9   ...... @221530/Mobile on US-50" \
    "W3TXT     ...... Just a status text" "K3MOB-9   ...... @221530/3855.20N/07628.10W>090/035/Mobile on US-50"; do
    grep -qx -- "$want" backup.txt && pass "in the tables: $want" || fail "not in the tables: $want"
done
grep -q 'N3LONGCALL\|N3X ' backup.txt && fail "a line no frame carries reached the tables" || true
awk -F'\t' '$2 == "My:" { found = 1 } END { exit !found }' trace.txt && pass "the station heard its own packets back (My:)" ||
    fail "no own packet heard back in the trace"

# ---- Part 2: a TNC-2 on TCP that comes back -------------------------------------
rm -f trace.txt
start_sim sim3.log --tcp 0
port=${endpoint##*:}
start_kvor "$endpoint"
wait_for 45 sent_at_least sim3.log "$beacon" 1 || true
[ "$(count_tx sim3.log "$beacon")" -ge 1 ] || fail "no beacon before the TNC went away"
stop_sim
sleep 2
start_sim sim4.log --tcp "$port"
# A fresh TNC: UNPROTO CQ, no path, MYCALL NOCALL, until the station
# initialises it again.
wait_for 60 sent_at_least sim4.log '' 1 || true
gone "$kvor_pid" && { cat kvor.out; fail "the station ended by itself"; exit 1; }
if grep -q ' < UN KVOR via RELAY\\r$' sim4.log && grep -q ' < MYCALL N0TEST\\r$' sim4.log; then
    pass "the TNC that came back was initialised again"
else
    fail "the TNC that came back was not initialised again: $(grep ' < ' sim4.log | head -5)"
fi
first=$(air_tx sim4.log | head -1)
[[ "$first" == N0TEST\>KVOR,RELAY:* ]] && pass "its first packet went out via the path: $first" ||
    fail "its first packet: '$first'"
stop_kvor
stop_sim

if [ "$failures" -gt 0 ]; then
    echo "$failures checks failed"
    [ -n "${KVOR_E2E_KEEP:-}" ] || { echo "--- kvor.out"; cat kvor.out; }
    exit 1
fi
echo "all checks passed"
