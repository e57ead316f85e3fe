#!/usr/bin/env bash
# The real station against the simulated TNC on a pseudo-terminal.
#
# kvor-tncsim serves a pseudo-terminal and plays a small net of known lines
# at known times; kvor (headless) runs in a station directory of its own
# with a configuration that puts the TNC on COM1 at 9600 baud.  From the
# simulator's byte log the test checks that the TNC initialisation arrives
# byte for byte, that the net query goes out twice, and that the own beacon
# and position go out on their decaying schedule.  A message from the net is
# acknowledged on the air; a message typed with S goes out, is repeated on
# the decaying message period and stops once its addressee acknowledges it.
# Ended by SIGTERM, the station writes BACKUP.BK: the heard stations and the
# messages must be in its LATEST, POSITS and ALL records, column for column.
#
# Usage: station_tncsim.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init tncsim "$@"

cd "$work"

# ---- The station directory and its configuration ----------------------------
new_station

# ---- The net ----------------------------------------------------------------
# The scenario's clock starts with the station's first byte (its TNC
# initialisation).  Some of these lines arrive while the station visits the
# TNC's command mode before its first beacon; none may be lost.
cat > net.txt <<'EOF'
seed 5
at 3 N3FIX>BEACON:!3900.00N/07630.00W#Fixed site on the hill
at 4 K3MOB-9>KVOR:@221530/3855.20N/07628.10W>090/035/Mobile on US-50
at 5 W3TXT>CQ:Just a status text
at 6 K3OBJ>BEACON:FIREWORK *221530/3859.00N/07629.50W!Fireworks barge
at 7 W3XYZ>W3ABC:Not for this station
at 8 N3FIX>BEACON:!3900.00N/07630.00W#Fixed site on the hill
every 30 from 10 times 3 until-ack ack-from 3 K3MSG>KVOR:{mycall9}:Hello from the net{4
at 20 K3LATE>ID:Heard later on
EOF
# K3MSG's message is repeated until the station acknowledges it; K3MSG
# takes the first two copies of the station's message to it for lost and
# acknowledges the third.

# The time groups (DDHHMM) the station can stamp while this test runs.
first_epoch=$(date +%s)

start_sim sim.log
pts=$endpoint
case "$pts" in /dev/*) ;; *) fail "kvor-tncsim printed '$pts', not a device"; exit 1 ;; esac

# The keyboard: a pipe this script writes keys into.
mkfifo keys
exec 3<>keys
"$kvor" --headless --dir station --com1 "$pts" --com2 none --trace trace.txt < keys > kvor.out 2>&1 &
kvor_pid=$!

# Station bytes from the log: "  12.345 < text" with the text escaped.
station_lines() { awk '$2 == "<" { t = $1; sub(/^ *[0-9.]+ < /, ""); print t "\t" $0 }' sim.log; }
beacon_re=$'\t@[0-9]\{6\}/KVOR 2\.12 on line\.\\\\r$'
position_re=$'\t@[0-9]\{6\}/3858\.50N/07629\.00W-Test station\\\\r$'
beacons_or_gone() { [ "$(station_lines | grep -c "$beacon_re")" -ge "$1" ] || gone "$kvor_pid"; }
traced() { grep -q "$1" trace.txt 2>/dev/null || gone "$kvor_pid"; }
message_re=$'\tK3MSG    :Meet at the field day{1\\\\r$'
acked() { grep -q 'air rx K3MSG>KVOR:N0TEST   :ack1$' sim.log || gone "$kvor_pid"; }

# The message from the net arrives 10 s into the scenario; then S, the
# addressee and the text.
wait_for 30 traced $'\tMsg:\tK3MSG\t' || fail "no message from K3MSG traced"
printf 'S' >&3
printf 'k3msg\nMeet at the field day\n' >&3

# The third beacon ends the run.  With the clock's 18.2 steps a second the
# housekeeping runs only on the seconds a step lands on (every 4, 5 or 9
# seconds), and each beacon waits for a visit to the TNC's command mode of
# two to four seconds: the third one goes out about 35 to 60 seconds after
# start-up.
wait_for 45 beacons_or_gone 2 || true
alive "$kvor_pid" || { cat kvor.out; fail "the station ended by itself"; exit 1; }

# Screen dumps (SIGUSR1) while the station waits for its third beacon, until
# one shows the ToGo box: right after a transmission the box says " Sending
# to TNC" until the next housekeeping, and while messages, positions and
# beacons go out every few seconds only some housekeepings send nothing.  A
# housekeeping runs only when the main loop sees the clock on a whole
# second; on a loaded machine some are missed, so the box can stay away
# for tens of seconds: the dumps go on for up to two minutes.
dump=""
dumps=0
end=$((SECONDS + 120))
while :; do
    dumps=$((dumps + 1))
    rm -f station/SC*.TXT station/SC*.PNG
    kill -USR1 "$kvor_pid"
    if ! wait_for 10 dumped; then
        fail "SIGUSR1 wrote no screen dump"
        break
    fi
    dump=$(compgen -G 'station/SC*.TXT' | head -1)
    [[ "$(sed -n 1p "$dump")" == *" ToGo:B"* ]] && break
    [ "$SECONDS" -ge "$end" ] && break
    alive "$kvor_pid" || break
    sleep 1
done
[ -n "$dump" ] && cp "$dump" screen.txt
echo "screen dumps taken for the ToGo box: $dumps"

wait_for 40 beacons_or_gone 3 || true
alive "$kvor_pid" || { cat kvor.out; fail "the station ended by itself"; exit 1; }

# The typed message: acknowledged at its third copy.  A fourth copy would
# be due 22 s after the third (the period has grown from 8 by 1.4 three
# times) and go out at most 13.4 s later (see the schedule below): the
# station runs on for 40 s after the third copy to show that none comes.
wait_for 90 acked || fail "K3MSG never acknowledged the typed message"
third=$(station_lines | grep "$message_re" | sed -n 3p | cut -f1)
if [ -n "$third" ]; then
    now=$(awk '{ t = $1 } END { print t }' sim.log)
    rest=$(awk -v a="$third" -v b="$now" 'BEGIN { r = a + 40 - b; print (r > 0 ? int(r + 1) : 0) }')
    sleep "$rest"
fi
alive "$kvor_pid" || { cat kvor.out; fail "the station ended by itself"; exit 1; }
# The message windows at the end: a screen dump (SIGUSR1).
rm -f station/SC*.TXT station/SC*.PNG
kill -USR1 "$kvor_pid"
if wait_for 10 dumped; then
    cp "$(compgen -G 'station/SC*.TXT' | head -1)" screen-end.txt
else
    fail "SIGUSR1 wrote no screen dump at the end"
fi

# SIGTERM: the quiet way out, which writes BACKUP.BK and hands the TNC back.
stop_kvor
# The hand-back's last bytes reach the simulator's log.
handed_back() { grep -q '< AUTO ON' sim.log; }
wait_for 10 handed_back || true
stop_sim
last_epoch=$(date +%s)

time_groups=" "
for ((e = first_epoch - 60; e <= last_epoch + 60; e += 30)); do
    time_groups+="$(date -d "@$e" +%d%H%M) "
done
is_time_group() { [[ "$time_groups" == *" $1 "* ]]; }

"$tncsim" --sent sim.log > sent.bin

# ---- The initialisation, byte for byte --------------------------------------
{
    printf '\003\r\n'
    for c in "Echo off" "MRPT off" "FLow off" "MCOM off" "PACLen 128" "MSTamp off" "SCR 0" "ACRD 0" \
        "HEA off" "UN KVOR via RELAY" "DIGi on" "LFadd off" "ALFP off" "AUTOLF off" "ALFD off" "B E 0" \
        "MYCALL N0TEST" "MYA RELAY" "conv"; do
        printf '%s\r' "$c"
    done
} > init.bin
if cmp -s -n "$(stat -c %s init.bin)" init.bin sent.bin; then
    pass "the TNC initialisation arrived byte for byte ($(stat -c %s init.bin) bytes)"
else
    fail "the TNC initialisation differs:"
    cmp -n "$(stat -c %s init.bin)" init.bin sent.bin || true
    head -c "$(stat -c %s init.bin)" sent.bin | od -c | head -20
fi

# ---- The net query ------------------------------------------------------------
queries=$(station_lines | grep -c $'\t?KVOR?\\\\r$' || true)
[ "$queries" -eq 2 ] && pass "the net query ?KVOR? went out twice" || fail "the net query went out $queries times, not twice"

# ---- The schedule -------------------------------------------------------------
# Start-up is the station's first byte.  Beacon and position are due 2 s
# after the station set its schedule, a moment before that byte (it reads
# its map list and configuration in between); the beacon's period doubles from 5 before each use (gaps of 10,
# 20, 40 s); the position is new at first, so it goes again 5 s later and
# then doubles (gaps of 5, 10 s).  Each goes out at the first housekeeping
# after it is due, and a beacon after its visit to the TNC's command mode:
# a gap is its period plus at most 9.1 s of waiting for the housekeeping and
# 4.3 s for that visit (three reads of up to a second each, one more when
# the TNC's first answer is an empty line, and the pauses between the
# commands).
t0=$(station_lines | head -1 | cut -f1)
mapfile -t bcn < <(station_lines | grep "$beacon_re" | cut -f1)
mapfile -t pos < <(station_lines | grep "$position_re" | cut -f1)
mapfile -t visits < <(station_lines | grep $'\t\\\\x03$' | cut -f1)
echo "start-up at $t0 s; beacons at ${bcn[*]:-none}; positions at ${pos[*]:-none}; visits at ${visits[*]:-none}"
within() {   # within WHAT VALUE LOW HIGH
    if awk -v v="$2" -v lo="$3" -v hi="$4" 'BEGIN { exit !(v >= lo && v <= hi) }'; then
        pass "$1: $2 s (expected $3 to $4)"
    else
        fail "$1: $2 s, expected $3 to $4"
    fi
}
gap() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
if [ "${#bcn[@]}" -ge 3 ] && [ "${#pos[@]}" -ge 3 ] && [ "${#visits[@]}" -ge 3 ]; then
    within "the first visit to command mode after start-up" "$(gap "$t0" "${visits[0]}")" 1 12.5
    within "the first beacon after its visit" "$(gap "${visits[0]}" "${bcn[0]}")" 0 4.5
    within "the first beacon after start-up" "$(gap "$t0" "${bcn[0]}")" 1 17
    within "the first position after start-up" "$(gap "$t0" "${pos[0]}")" 1 17
    within "the second beacon after the first" "$(gap "${bcn[0]}" "${bcn[1]}")" 10 24.5
    within "the third beacon after the second" "$(gap "${bcn[1]}" "${bcn[2]}")" 20 34.5
    within "the second position after the first" "$(gap "${pos[0]}" "${pos[1]}")" 5 19.5
    within "the third position after the second" "$(gap "${pos[1]}" "${pos[2]}")" 10 24.5
else
    fail "too few transmissions to check the schedule: ${#bcn[@]} beacons, ${#pos[@]} positions, ${#visits[@]} visits"
fi
# The beacon is the own LATEST text, stamped at start-up; every position
# carries the time it went out.
beacon_text=$(station_lines | grep -m1 'KVOR 2\.12 on line\.' | cut -f2 || true)
stamp=${beacon_text:1:6}
if [[ "$beacon_text" =~ ^@[0-9]{6}/KVOR\ 2\.12\ on\ line\.\\r$ ]] && is_time_group "$stamp"; then
    pass "the beacon text: ${beacon_text%\\r}"
else
    fail "the beacon text: '$beacon_text'"
fi
bad_stamps=0
while IFS= read -r p; do is_time_group "${p:1:6}" || bad_stamps=$((bad_stamps + 1)); done \
    < <(station_lines | cut -f2 | grep '3858\.50N/07629\.00W-Test station' || true)
[ "$bad_stamps" -eq 0 ] && pass "every position carries the time it went out" || fail "$bad_stamps positions with a time stamp out of range"
# Before each beacon: ctrl-C, then MYCALL, D, (BT with the position) and conv.
if grep -q 'MYCALL N0TEST\\r' sim.log && grep -q '< BT @[0-9]\{6\}/3858\.50N/07629\.00W/KVOR off\. TNC only\\r' sim.log; then
    pass "the visits before the beacons set MYCALL and the TNC's own beacon text"
else
    fail "no MYCALL or BT in the visits before the beacons"
fi
# The TNC handed back on SIGTERM.
if tail -c 64 sent.bin | grep -q $'\003B E 100\rEcho on\rFlow on\rBK on\rAUTO ON\r$'; then
    pass "the TNC was handed back on SIGTERM"
else
    fail "the TNC was not handed back: $(tail -c 64 sent.bin | od -c | head -5)"
fi

# ---- Messages -------------------------------------------------------------------
# K3MSG's message is acknowledged with its number, on the air, and so heard
# only once: the net stops repeating it.
if station_lines | grep -q $'\tK3MSG    :ack4\\\\r$' && grep -q 'air tx N0TEST>KVOR,RELAY:K3MSG    :ack4$' sim.log; then
    pass "the message from K3MSG was acknowledged on the air"
else
    fail "no acknowledgement K3MSG    :ack4 on the air"
fi
heard_msg=$(grep -c 'air rx K3MSG>KVOR:N0TEST   :Hello from the net{4$' sim.log || true)
[ "$heard_msg" -eq 1 ] && pass "K3MSG sent its message once: acknowledged, it stopped" ||
    fail "K3MSG sent its message $heard_msg times"
# The typed message: three copies on the decaying message period (8 s that
# grows by 1.4 before each use: 11.2 s, then 15.7 s), each at most 13.4 s
# late like the beacons, then nothing once it is acknowledged.
mapfile -t msg < <(station_lines | grep "$message_re" | cut -f1)
ack_at=$(awk '/air rx K3MSG>KVOR:N0TEST   :ack1$/ { print $1; exit }' sim.log)
echo "the typed message at ${msg[*]:-none}; acknowledged at ${ack_at:-never}"
if [ "${#msg[@]}" -eq 3 ]; then
    pass "the typed message went out three times"
    within "the second copy of the message after the first" "$(gap "${msg[0]}" "${msg[1]}")" 11.2 24.6
    within "the third copy of the message after the second" "$(gap "${msg[1]}" "${msg[2]}")" 15.68 29.1
    [ -n "$ack_at" ] && within "the acknowledgement after the third copy" "$(gap "${msg[2]}" "$ack_at")" 2 6.1
else
    fail "the typed message went out ${#msg[@]} times, not three"
fi
last_byte=$(station_lines | tail -1 | cut -f1)
[ -n "$ack_at" ] && within "the station ran on after the acknowledgement" "$(gap "$ack_at" "$last_byte")" 30 1000
if [ -f screen-end.txt ]; then
    row22=$(sed -n 22p screen-end.txt)
    row23=$(sed -n 23p screen-end.txt)
    [ "$row22" = "To K3MSG    *ACK* at the field day" ] && pass "row 22: '$row22'" ||
        fail "the outgoing window's row 22: '$row22'"
    [ "$row23" = "Fm K3MSG    :Hello from the net" ] && pass "row 23: '$row23'" ||
        fail "the incoming window's row 23: '$row23'"
fi

# ---- The tables, from BACKUP.BK ------------------------------------------------
if [ ! -f station/BACKUP.BK ]; then
    fail "no BACKUP.BK after SIGTERM"
    exit 1
fi
tr -d '\r' < station/BACKUP.BK > backup.txt
counts=$(head -1 station/BACKUP.BK | tr -d '\r')
# The four counts in zones of 14 columns: 6 stations, 3 positions, 5 new
# beacon texts and 2 messages, and the hour slot (2 if the hour changed
# meanwhile).
if [[ "$counts" =~ ^" 6            "" 3            "" 7            "" "[12]" "$ ]]; then
    pass "the counts: '$counts'"
else
    fail "the counts line: '$counts'"
fi
[ "$(sed -n 2p backup.txt)" = " 39  76.5  64 " ] && pass "the map view" || fail "the map view line: '$(sed -n 2p backup.txt)'"

# Each record: the call in columns 1 to 9, the time group of its receipt in
# 11 to 16, the text from column 18; a message's ALL record the call and
# the message, a sent one ">" and the line as it went out.  The object's report carries its
# reporter's mark in columns 74 to 78 of its POSITS record; the reporter's
# LATEST text is the object's comment with that mark.
obj_posit="FIREWORK  @TG *221530/3859.00N/07629.50W!Fireworks barge              <OBJ>"
obj_latest="K3OBJ     @TG *221530/Fireworks barge              <OBJ>"
expected=(
    "N3FIX     @TG Fixed site on the hill"
    "K3MOB-9   @TG @221530/Mobile on US-50"
    "W3TXT     @TG Just a status text"
    "$obj_latest"
    "K3MSG     @TG NEW"
    "K3LATE    @TG Heard later on"
    "N3FIX     @TG !******/3900.00N/07630.00W#Fixed site on the hill"
    "K3MOB-9   @TG @221530/3855.20N/07628.10W>090/035/Mobile on US-50"
    "$obj_posit"
    "N3FIX     @TG Fixed site on the hill"
    "K3MOB-9   @TG @221530/Mobile on US-50"
    "W3TXT     @TG Just a status text"
    "$obj_latest"
    "K3MSG     :Hello from the net"
    ">K3MSG    :Meet at the field day{1"
    "K3LATE    @TG Heard later on"
)
section=(LATEST LATEST LATEST LATEST LATEST LATEST POSITS POSITS POSITS ALL ALL ALL ALL ALL ALL ALL)
for i in "${!expected[@]}"; do
    got=$(sed -n "$((i + 3))p" backup.txt)
    tg=${got:10:6}
    want=${expected[$i]/@TG/$tg}
    if [ "$got" = "$want" ] && { [[ "${expected[$i]}" != *@TG* ]] || is_time_group "$tg"; }; then
        pass "${section[$i]} record: $got"
    else
        fail "${section[$i]} record $((i + 3)):"
        echo "   got:      '$got'"
        echo "   expected: '${expected[$i]}' (@TG a time group of this run)"
    fi
done
# The heard counts follow the records: for each hour slot the hour, then a
# count for each LATEST entry.  N3FIX was heard twice, K3MSG twice (its
# message and its acknowledgement), the others once; the object counts for
# its reporter.  Summed over the slots, in case the hour changed while the
# test ran.
slots=$(awk '{ print $4 }' <<< "$counts")
heard=$(tail -n 1 backup.txt | awk -v slots="$slots" '{
    for (s = 0; s < slots; s++) for (e = 1; e <= 6; e++) sum[e] += $(s * 7 + e + 1)
    for (e = 1; e <= 6; e++) printf "%d ", sum[e] }')
[ "$heard" = "2 1 1 1 2 1 " ] && pass "the heard counts: $heard" || fail "the heard counts: '$heard', expected '2 1 1 1 2 1 '"
grep -q W3XYZ backup.txt && fail "a packet to a destination not taken reached the tables" ||
    pass "the packet to W3ABC was turned away"

# ---- The trace and the screen ------------------------------------------------
# Every line the net sent was handled: its kind and the sender's entry.
for want in "N3FIX New: 1" "K3MOB-9 New: 2" "W3TXT New: 3" "K3OBJ New: 4" "W3XYZ To?: -1" "N3FIX Pos: 1" \
    "K3MSG Msg: 5" "K3LATE New: 6"; do
    set -- $want
    if awk -F'\t' -v s="$1" -v k="$2" -v e="$3" '$3 == s && $2 == k && $4 == e { found = 1 } END { exit !found }' trace.txt; then
        pass "traced: $want"
    else
        fail "not traced: $want"
    fi
done
# The screen: the ToGo box on row 1 (seconds, or minutes with "m", to each
# transmission), the last new beacon text on row 24, the kind of the last
# monitor line on row 25 before the line itself (or the warning the S key
# wrote there, when no line has come since).
if [ -f screen.txt ]; then
    row1=$(sed -n 1p screen.txt)
    row24=$(sed -n 24p screen.txt)
    row25=$(sed -n 25p screen.txt)
    [[ "$row1" =~ " ToGo:B"[^\ ]+" P"[^\ ]+ ]] && pass "the screen shows the ToGo box: '${row1:51}'" ||
        fail "no ToGo box on row 1: '$row1'"
    [[ "$row24" == NewBcn:* ]] && pass "row 24: '$row24'" || fail "no NewBcn: line on row 24: '$row24'"
    [[ "$row25" =~ ^(Hrd:|Long|LN2:|No\>:|My:|To\?:|Hdr\?|Add:|Msg:|KVO:|Pos:|BCN:|New:|[A-Z]{3}:|" ***  KVOR msgs") ]] && pass "row 25: '$row25'" ||
        fail "no line kind on row 25: '$row25'"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures checks failed"
    echo "--- kvor output"; cat kvor.out
    echo "--- sim log"; cat sim.log
    exit 1
fi
echo "all checks passed"
