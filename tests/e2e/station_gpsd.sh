#!/usr/bin/env bash
# The real station taking its position from the real gpsd.
#
# kvor-navsim plays a GPS receiver on a pseudo-terminal (NMEA at 4800 baud,
# a fix a second, heading north at 360 knots so that each fix is plainly
# further north); gpsd reads that device on a free port of its own; kvor
# (headless) has its TNC on kvor-tncsim's pseudo-terminal and its
# navigation port on gpsd (--com2 gpsd:127.0.0.1:PORT), reading it every 10
# seconds.  The operator's T key sends the position at once: the position
# reports that reach kvor-tncsim must carry fixes the receiver sent, each
# further north than the one before, and so must the TNC's own beacon text.
# Between the second and the third, gpsd restarts: the station connects
# again.
#
# gpsd comes from Debian's gpsd package (scripts/setup.sh installs it); the
# test is skipped (status 77) only when it cannot be installed.
#
# Usage: station_gpsd.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init gpsd "$@"

if ! command -v gpsd >/dev/null 2>&1 && [ -x /usr/sbin/gpsd ]; then PATH=$PATH:/usr/sbin; fi
if ! command -v gpsd >/dev/null 2>&1; then
    # shellcheck source=/dev/null
    (source "$src/scripts/setup.sh") >/dev/null 2>&1 || true
    [ -x /usr/sbin/gpsd ] && PATH=$PATH:/usr/sbin
fi
if ! command -v gpsd >/dev/null 2>&1; then
    echo "SKIP: gpsd is not installed and could not be installed (Debian package gpsd)"
    exit 77
fi

port_free() { ! (exec 9<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port_open() { (exec 9<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

cd "$work"

# ---- The GPS, gpsd and the TNC ---------------------------------------------------
cat > gps.txt <<'EOF'
start 38.90N 76.50W
course 0
range 0
speed 360
altitude 20
EOF
"$build/kvor-navsim" --log gps.log sim-gps:gps.txt > gps.out 2> gps.err &
pids+=($!)
wait_for 10 test -s gps.out || { cat gps.err; fail "kvor-navsim printed no pseudo-terminal"; exit 1; }
gps_pts=$(head -1 gps.out)

start_gpsd() {
    gpsd -N -n -b -S "$port" -F "$work/gpsd.sock" "$gps_pts" >> gpsd.log 2>&1 &
    gpsd_pid=$!
    pids+=("$gpsd_pid")
    wait_for 10 port_open "$port"
}
gpsd_pid=""
port=""
for _ in $(seq 20); do
    candidate=$((20000 + RANDOM % 20000))
    port_free "$candidate" || continue
    port=$candidate
    start_gpsd && break
    kill -KILL "$gpsd_pid" 2>/dev/null || true
    port=""
done
[ -n "$port" ] || { cat gpsd.log; fail "gpsd did not start on a free port"; exit 1; }
pass "gpsd reads the simulated GPS $gps_pts on port $port"

printf 'at 600 N3FIX>BEACON:a quiet net\n' > net.txt
start_sim sim.log
tnc_pts=$endpoint

# ---- The station: GPS on COM2 at 4800 baud, read every 10 seconds ------------------
"$kvor" --new-station station >/dev/null
printf '%s\r\n' "N0GPS     000000 @000000/3800.00N/07700.00W-Start" "COM1:" "TNC" "-1 " "9600" " 0 " " 39 " \
    " 76.5 " " 64 " "" "RELAY" "" " 0 " "-1 " "COM2:" "4800" " 0 " " 0 " " 10 " "-1 " " 0 " > station/CFIG212.KVO
mkfifo keys
"$kvor" --headless --dir station --com1 "$tnc_pts" --com2 "gpsd:127.0.0.1:$port" < keys > kvor.out 2>&1 &
kvor_pid=$!
exec 3> keys

# Position reports as the TNC received them: the lines with the GPS fix.
reports() { client_lines sim.log | grep -E '^@[0-9]{6}/[0-9]{4}\.[0-9]{2}N/[0-9]{5}\.[0-9]{2}W' || true; }
# Those with a GPS fix, each position once, in the order they went out.
gps_reports() { reports | grep -E 'o[0-9]{3}/[0-9]{3}/GGA FIX' | awk '!seen[substr($0, 9, 18)]++' || true; }
n_gps() { gps_reports | wc -l; }
# Presses T (send now) every 4 seconds until more than N distinct fixes
# went out, for at most a minute.
press_until() {
    local n=$1 end=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$end" ]; do
        printf 'T' >&3
        for _ in $(seq 40); do
            [ "$(n_gps)" -gt "$n" ] && return 0
            sleep 0.1
        done
    done
    return 1
}

# The first fix is read once the station runs; every 10 seconds the next
# cycle has one further north.
if press_until 0; then pass "a position report with the GPS fix: $(gps_reports | head -1)"; else
    fail "no position report with a GPS fix"; cat kvor.out; tail -20 sim.log; exit 1; fi
press_until 1 || fail "no second position report with a GPS fix"

# ---- gpsd restarts; the station connects again and follows on ------------------------
kill -TERM "$gpsd_pid"
wait "$gpsd_pid" 2>/dev/null || true
sleep 1.5
start_gpsd || fail "gpsd did not start again"
press_until 2 || fail "no position report after gpsd restarted"

# ---- What went out ----------------------------------------------------------------
mapfile -t sent < <(gps_reports)
echo "position reports with fixes: ${#sent[@]}"
printf '   %s\n' "${sent[@]}"
# Each fix the receiver sent: latitude DDMM.mm and longitude DDDMM.mm, cut
# as the station cuts them (the first 7 and 8 characters of the fields).
awk -F, '/GPGGA/ { print substr($3, 1, 7) $4 "/" substr($5, 1, 8) $6 }' gps.log | sort -u > fixes.txt
prev=""
for r in "${sent[@]}"; do
    pos=${r:8:18}
    grep -qxF "$pos" fixes.txt && pass "the report's position $pos is a fix the receiver sent" ||
        fail "the report's position $pos is none of the receiver's fixes"
    lat=${pos:0:7}
    if [ -n "$prev" ]; then
        awk -v a="$prev" -v b="$lat" 'BEGIN { exit !(b > a) }' && pass "further north: $lat after $prev" ||
            fail "not further north: $lat after $prev"
    fi
    prev=$lat
done
[ "${#sent[@]}" -ge 3 ] || fail "expected three reports with fixes, got ${#sent[@]}"

# The TNC's own beacon text, for when the station stops, took the fix too.
bt=$(awk '$2 == "<" && $3 == "BT" { sub(/^ *[0-9.]+ < BT /, ""); print }' sim.log | tail -1)
if [[ "$bt" =~ ^@[0-9]{6}/([0-9]{4}\.[0-9]{2}N/[0-9]{5}\.[0-9]{2}W)/KVOR\ off\.\ TNC\ only ]] &&
    grep -qxF "${BASH_REMATCH[1]}" fixes.txt; then
    pass "the TNC's own beacon text carries a fix: $bt"
else
    fail "the TNC's own beacon text: '$bt'"
fi

# ---- SIGTERM: the quiet way out ---------------------------------------------------
kill -TERM "$kvor_pid"
rc=0
wait_for 10 test -f station/BACKUP.BK || true
wait "$kvor_pid" || rc=$?
kvor_pid=""
[ "$rc" -eq 0 ] && pass "the station ended on SIGTERM with status 0" || fail "the station ended with status $rc"

if [ "$failures" -gt 0 ]; then
    echo "$failures checks failed"
    echo "--- kvor"; cat kvor.out
    echo "--- gpsd"; cat gpsd.log
    echo "--- sim log"; tail -40 sim.log
    exit 1
fi
echo "all checks passed"
