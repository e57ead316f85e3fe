#!/usr/bin/env bash
# The real station on an internet feed: kvor-tncsim plays a feed server
# (--feed 0) and kvor (headless) runs with --com1 feed:127.0.0.1:PORT.
#
# With a passcode (from KVOR_FEED_PASSCODE, or a file named by
# --feed-passcode-file): the login
# line carries the station's call, the passcode and the default filter, a
# radius of the map's range around its centre; the heard stations within
# it reach the tables and those outside do not; the station's beacon,
# position and queries go to the server as CALL>KVOR,TCPIP*:... lines.  The
# passcode is in no file the station or the simulator wrote and nowhere on
# the screen.  Without a passcode (KVOR_FEED_PASSCODE unset, no file) the
# station only listens: the server gets the login line and nothing else.
#
# Usage: station_feed.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init feed "$@"
passcode=24680

said_at_least() { [ "$(client_lines "$1" | grep -c -- "$2" || true)" -ge "$3" ] || gone "$kvor_pid"; }

run_station() {   # run_station LOG SECONDS PATTERN COUNT [kvor options...]
    local log=$1 seconds=$2 pattern=$3 count=$4; shift 4
    start_sim "$log" --feed 0
    case "$endpoint" in feed:127.0.0.1:*) ;; *) fail "kvor-tncsim --feed printed '$endpoint'"; exit 1 ;; esac
    start_kvor "$endpoint" "$@"
    wait_for "$seconds" said_at_least "$log" "$pattern" "$count" || true
    gone "$kvor_pid" && { cat kvor.out; fail "the station ended by itself"; exit 1; }
    # What the system shows of the running station: no passcode.
    if tr '\0' '\n' < "/proc/$kvor_pid/cmdline" | grep -q -- "$passcode" ||
        tr '\0' '\n' < "/proc/$kvor_pid/environ" | grep -q -- "$passcode"; then
        fail "the passcode shows in the station's command line or environment"
    fi
    rm -f station/SC*.TXT station/SC*.PNG
    kill -USR1 "$kvor_pid"
    wait_for 5 dumped && sleep 0.2 || fail "SIGUSR1 wrote no screen dump"
    stop_kvor
    sleep 0.3
    stop_sim
}

cd "$work"
new_station

# Two stations within 103 km of 39 N 76.5 W and one far away.
cat > net.txt <<'EOF'
seed 5
at 3 N3FIX>BEACON:!3900.00N/07630.00W#Fixed site on the hill
at 4 K3MOB-9>KVOR,WIDE2-1*:@221530/3855.20N/07628.10W>090/035/Mobile on US-50
at 5 W1FAR>BEACON:!4221.00N/07103.00W-Boston, far away
at 6 W1FAR>BEACON:Status from far away
at 7 N3FIX>BEACON:Status of the hill
EOF

# ---- With a passcode ------------------------------------------------------------
export KVOR_FEED_PASSCODE=$passcode
run_station sim1.log 40 '^N0TEST>KVOR,TCPIP\*:@[0-9]\{6\}/KVOR 2\.12 on line\.$' 2
unset KVOR_FEED_PASSCODE

login=$(client_lines sim1.log | head -1)
[ "$login" = "user N0TEST pass ***** vers kvor 2.12 filter r/39.00/-76.50/103" ] &&
    pass "the login line (passcode hidden in the log): $login" || fail "the login line: '$login'"
grep -q '> # logresp N0TEST verified' sim1.log && pass "the server took the login" || fail "no logresp"
for re in 'KVOR 2\.12 on line\.$' '3858\.50N/07629\.00W-Test station$' '?KVOR?$'; do
    n=$(client_lines sim1.log | grep -c -- "^N0TEST>KVOR,TCPIP\*:.*$re" || true)
    [ "$n" -ge 1 ] && pass "sent to the server: $(client_lines sim1.log | grep -m1 -- "$re")" || fail "nothing like $re sent"
done
grep -q ' air tx N0TEST>KVOR:?KVOR?$' sim1.log && pass "the query reached the simulated air" || fail "the query did not reach the air"

tr -d '\r' < station/BACKUP.BK > backup.txt 2>/dev/null || fail "no BACKUP.BK after SIGTERM"
for want in "N3FIX     ...... Status of the hill" "K3MOB-9   ...... @221530/3855.20N/07628.10W>090/035/Mobile on US-50"; do
    grep -qx -- "$want" backup.txt && pass "in the tables: $want" || fail "not in the tables: $want"
done
grep -q W1FAR backup.txt && fail "a station outside the filter's radius reached the tables" ||
    pass "the station outside the radius was filtered out"

# The passcode: on no screen, in no file written, in no log or trace.
leaks=$(grep -rl -- "$passcode" station sim1.log trace.txt kvor.out sim.out sim.err 2>/dev/null || true)
[ -z "$leaks" ] && pass "the passcode is in no file the station or the simulator wrote" || fail "the passcode is in: $leaks"

# The passcode from a file works the same.
printf '%s\n' "$passcode" > pass.txt
chmod 600 pass.txt
run_station sim3.log 10 '^user ' 1 --feed-passcode-file pass.txt
grep -q '> # logresp N0TEST verified' sim3.log && pass "the passcode from a file was taken" || fail "the passcode file was not taken"
[ -z "$(grep -l -- "$passcode" sim3.log kvor.out 2>/dev/null)" ] || fail "the passcode from the file leaked"

# ---- Without a passcode: it only listens ----------------------------------------
rm -f station/BACKUP.BK trace.txt
unset KVOR_FEED_PASSCODE
run_station sim2.log 20 'never' 1
lines=$(client_lines sim2.log)
[ "$lines" = "user N0TEST pass ***** vers kvor 2.12 filter r/39.00/-76.50/103" ] &&
    pass "without a passcode the server got the login line and nothing else" ||
    fail "without a passcode the server got: $lines"
grep -q '> # logresp N0TEST unverified' sim2.log && pass "the server saw a listener" || fail "no unverified logresp"
grep -q ' air tx ' sim2.log && fail "a packet of the station reached the air without a passcode" || true
grep -q 'N3FIX' trace.txt && pass "it still heard the net" || fail "nothing heard without a passcode"

if [ "$failures" -gt 0 ]; then
    echo "$failures checks failed"
    [ -n "${KVOR_E2E_KEEP:-}" ] || { echo "--- kvor.out"; cat kvor.out; }
    exit 1
fi
echo "all checks passed"
