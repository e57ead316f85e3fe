#!/usr/bin/env bash
# A new station's first minutes on a net of today, through a KISS TNC.
#
# kvor --new-station makes the station directory for a position (--at); the
# station's first start asks its questions (the answers come through a
# pipe: the call in lower case, the TNC on COM1 at 9600 baud, VHF, no GPS, a
# local clock) with COM1 on kvor-tncsim --kiss --tcp 0.  The simulated net
# talks as stations do today: a message to the station in today's form, a
# tracker with its position in the destination (bytes below 32 among its
# speed), an object with a UTC stamp, a group bulletin, a fixed station with
# "=", a packet via WIDE1-1 that a home station must not repeat.
#
# From the simulator's log: every frame the station sent is listed, each
# from its own call to KVOR via WIDE1-1,WIDE2-1, its beacon a status report
# (">"), its position "=" without a time stamp, the message acknowledged in
# today's form with its number, nothing in the station's own 1990s forms,
# nothing repeated for another station.  Ended by SIGTERM, BACKUP.BK must
# hold what today's net sent: the tracker at its own speed (28 knots, not
# the 40-odd that blanked control bytes made of it), the object, the
# message, the bulletin and the fixed station.
#
# Usage: station_today.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init today "$@"

cd "$work"

# ---- The new station ------------------------------------------------------------
# --at also makes maps around the position with kvor-mapgen; without the
# map data that step fails and says so, and the directory is still made
# and centred there, which is all this test needs.
"$kvor" --new-station station --at 38.975,-76.483 > newstation.out 2>&1 || true
if [ ! -f station/MAPLIST.map ] || [ ! -f station/CFIG212.KVO ]; then
    cat newstation.out
    fail "--new-station --at made no station directory"
    exit 1
fi
pass "a new station directory: $(head -c 44 station/CFIG212.KVO)"

# ---- The net of today ---------------------------------------------------------
cat > net.txt <<'EOF'
seed 5
digi W3DIG WIDE1-1 WIDE2-1 delay 0.5
mobile K3TRK-7 38.97N 76.48W 45 28 range 6 every 20 from 4 form tracker symbol > comment Tracker on MD-2
at 5 N3FIX>SWF200:=3900.00N/07630.00W#Fixed site of today
at 6 W1AW>SWX200::N0TEST   :Hello from today{AB12
at 7 N3OBJ>SWO001:;BUOY-02  *{ztime}z3859.62N/07629.64W/Race mark
at 8 N3EOC>SWF200::BLN4WX   :Storm at six
at 9 N3HOP>SWF200,WIDE1-1:=3901.00N/07631.00W-Via a fill-in
at 30 W1AW>SWX200::N0TEST   :Hello from today{AB12
EOF

start_sim sim.log --kiss --tcp 0
case "$endpoint" in kiss-tcp:127.0.0.1:*) ;; *) fail "kvor-tncsim --kiss printed '$endpoint'"; exit 1 ;; esac

mkfifo keys
exec 3<>keys
"$kvor" --headless --dir station --com1 "$endpoint" --com2 none --trace trace.txt < keys > kvor.out 2>&1 &
kvor_pid=$!
printf 'n0test\n1\n\n\nn\n\n' >&3

# "air tx" packets of the log: those the station's TNC put on the air.
air_tx() { grep -F ' air tx ' sim.log 2>/dev/null | sed 's/^ *[0-9.]* air tx //' || true; }
count_tx() { air_tx | grep -c -- "$1" || true; }
sent_at_least() { [ "$(count_tx "$1")" -ge "$2" ] || gone "$kvor_pid"; }

# The first minutes: the beacon goes out at 2, 12, 32 and 72 seconds, the
# position at 2, 7, 17, 37 and 77; both answers to the message by then.
beacon='^N0TEST>KVOR,WIDE1-1,WIDE2-1:>KVOR 2\.12 on line\.$'
# 38.975 N 76.483 W: the minutes of the single-precision degrees, cut.
position='^N0TEST>KVOR,WIDE1-1,WIDE2-1:=3858\.[45][0-9]N/07628\.9[0-9]W-$'
ack='^N0TEST>KVOR,WIDE1-1,WIDE2-1::W1AW     :ackAB12$'
first_minutes() { sent_at_least "$beacon" 4 && sent_at_least "$position" 5 && sent_at_least "$ack" 2; }
wait_for 150 first_minutes || true
alive "$kvor_pid" || { cat kvor.out; fail "the station ended by itself"; exit 1; }

echo "--- every frame the new station sent, in order (kvor-tncsim's log):"
grep -F ' air tx ' sim.log | sed 's/^ *//'
echo "--- end of the frames"

[ "$(count_tx "$beacon")" -ge 4 ] && pass "the beacon went out as a status report, $(count_tx "$beacon") times" ||
    fail "the beacon as a status report went out $(count_tx "$beacon") times"
[ "$(count_tx "$position")" -ge 5 ] && pass "the position went out with \"=\" and no time stamp, $(count_tx "$position") times" ||
    fail "the position of today went out $(count_tx "$position") times"
[ "$(count_tx "$ack")" -ge 2 ] && pass "each copy of the message was answered in today's form, with its number" ||
    fail "the message was answered $(count_tx "$ack") times in today's form"
[ "$(count_tx '^N0TEST>KVOR,WIDE1-1,WIDE2-1:?KVOR?$')" -eq 2 ] && pass "the net query went out twice" ||
    fail "the net query went out $(count_tx '^N0TEST>KVOR,WIDE1-1,WIDE2-1:?KVOR?$') times"
if air_tx | grep -qv '^N0TEST>KVOR,WIDE1-1,WIDE2-1:'; then
    fail "a frame went out otherwise than from N0TEST via WIDE1-1,WIDE2-1: $(air_tx | grep -v '^N0TEST>KVOR,WIDE1-1,WIDE2-1:' | head -3)"
else
    pass "every frame went out from N0TEST to KVOR via WIDE1-1,WIDE2-1: nothing repeated for another station"
fi
# Nothing in the station's own forms: no time group "@DDHHMM/" or "zDDHHMM/"
# first, no message or acknowledgement without its ":", no 0000.00N.
if air_tx | sed 's/^[^:]*://' | grep -q '^[@z][0-9]\{6\}/\|^[A-Z0-9-]\{3,9\} *:\|0000\.00N'; then
    fail "a frame in the station's own forms: $(air_tx | sed 's/^[^:]*://' | grep '^[@z][0-9]\{6\}/\|^[A-Z0-9-]\{3,9\} *:\|0000\.00N' | head -3)"
else
    pass "no frame in the station's own forms, none at 0000.00N"
fi
grep -q ' air digi N0TEST>KVOR,WIDE1-1\*,WIDE2-1:' sim.log && pass "the fill-in digipeater repeated the station's packets" ||
    fail "no digipeated copy of the station's packets"
awk -F'\t' '$2 == "My:" { found = 1 } END { exit !found }' trace.txt && pass "the station heard its own packets back (My:)" ||
    fail "no own packet heard back in the trace"
if awk -F'\t' '$2 == "To?:"' trace.txt | grep -q .; then
    fail "a destination of today was turned away: $(awk -F'\t' '$2 == "To?:"' trace.txt | head -2)"
else
    pass "no destination of today turned away"
fi

stop_kvor
stop_sim

tr -d '\r' < station/BACKUP.BK > backup.txt 2>/dev/null || fail "no BACKUP.BK after SIGTERM"
# The tracker at 28 knots, course 45: its speed bytes are below 32.
if grep -q '^K3TRK-7   ...... !\*\*\*\*\*\*/385[0-9.]*N/0762[0-9.]*W>045/028/' backup.txt; then
    pass "the tracker is stored at its own course and speed: $(grep -m1 '^K3TRK-7   .* !' backup.txt)"
else
    fail "the tracker is not stored at 045/028: $(grep 'K3TRK-7' backup.txt | head -3)"
fi
for want in "^N3FIX     ...... !\*\*\*\*\*\*/3900\.00N/07630\.00W#Fixed site of today" \
    "^BUOY-02   ...... \*[0-9]\{6\}/3859\.62N/07629\.64W/Race mark" \
    "^W1AW      :Hello from today$" "^N3EOC     :Storm at six$"; do
    grep -q -- "$want" backup.txt && pass "in the tables: $(grep -m1 -- "$want" backup.txt)" || fail "not in the tables: $want"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures checks failed"
    [ -n "${KVOR_E2E_KEEP:-}" ] || { echo "--- kvor.out"; cat kvor.out; }
    exit 1
fi
echo "all checks passed"
