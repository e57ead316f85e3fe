#!/usr/bin/env bash
# The display goes away under a station in a window: the X server ends (a
# session closed, a remote display dropped).  The station must not be
# ended by the display library with what it heard unsaved: it says why it
# ends, saves BACKUP.BK and ends with status 0, as on SIGTERM.
#
#   bash display_lost.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init display-lost "$@"
command -v Xvfb >/dev/null || { echo "FAIL: Xvfb is not installed (scripts/setup.sh installs xvfb)"; exit 1; }
cd "$work" || exit 1

new_station
cat > net.txt <<'EOF'
every 5 from 1 N3AAA>BEACON:!3858.00N/07630.00W-Heard before the display went
every 5 from 2 N3BBB>BEACON:>Status of a station heard before the display went
EOF
start_sim sim.log

# Xvfb picks a free display number and writes it on the descriptor given.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>display >xvfb.log 2>&1 &
xvfb_pid=$!
pids+=("$xvfb_pid")
wait_for 10 test -s display || { cat xvfb.log; fail "Xvfb did not start"; exit 1; }

# No session bus on this display: the leak checker of a sanitizer build
# would find the block the bus library keeps.
DISPLAY=":$(head -1 display)" DBUS_SESSION_BUS_ADDRESS=disabled: "$kvor" --dir station --com1 "$endpoint" --com2 none --trace trace.txt \
    < /dev/null > kvor.out 2>&1 &
kvor_pid=$!
heard_both() { grep -q N3AAA trace.txt 2>/dev/null && grep -q N3BBB trace.txt; }
if wait_for 20 heard_both; then pass "the station in its window heard the net"
else fail "the station in its window heard nothing: $(cat kvor.out)"; fi

kill -TERM "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
rc=0
reap "$kvor_pid" 10 || rc=$?
kvor_pid=""
[ "$rc" -eq 0 ] && pass "the station ended with status 0 when the display went" ||
    fail "the station ended with status $rc when the display went: $(cat kvor.out)"
grep -q "the connection to the display was lost" kvor.out && pass "it said why it ended" ||
    fail "it did not say why it ended: $(cat kvor.out)"
if grep -q "N3AAA" station/BACKUP.BK 2>/dev/null && grep -q "N3BBB" station/BACKUP.BK; then
    pass "BACKUP.BK holds what it heard"
else
    fail "BACKUP.BK is missing or lacks what was heard"
fi
stop_sim

[ "$failures" -eq 0 ] || exit 1
echo "display_lost: all checks passed"
