# What the end-to-end scripts that run the headless station share: the
# programs, the work directory and its clean-up, the check report, waiting
# for conditions, and starting and stopping the station and the TNC
# simulator.  Not a test of its own (CMakeLists.txt leaves it out).
#
# A script sources it and then calls e2e_init:
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#   e2e_init NAME "$@"          # the script's BUILD_DIR [SOURCE_DIR]
# shellcheck shell=bash

# Sets build, src, kvor, tncsim and work (a new directory
# kvor-e2e-NAME.XXXXXX), exports KVOR_MAPS_DIR (the shipped maps that
# --new-station copies: those of these sources) and arms the clean-up.
e2e_init() {
    local name=$1
    build=$(cd "${2:?build directory}" && pwd)
    src=$(cd "${3:-$(dirname "${BASH_SOURCE[0]}")/../..}" && pwd)
    export KVOR_MAPS_DIR="$src/maps"
    kvor=$build/kvor
    tncsim=$build/kvor-tncsim
    work=$(mktemp -d "${TMPDIR:-/tmp}/kvor-e2e-$name.XXXXXX")
    sim_pid=""
    kvor_pid=""
    pids=()   # further processes of the test, for the clean-up
    failures=0
    trap cleanup EXIT
}

# Every way out stops what the test started (asked with SIGTERM, then
# killed) and removes its files (kept when KVOR_E2E_KEEP is set, to look at
# after a failure).  The key pipe (descriptor 3) is closed first.
cleanup() {
    exec 3>&- 2>/dev/null || true
    local p live=()
    for p in "$kvor_pid" "$sim_pid" "${pids[@]}"; do
        if [ -n "$p" ]; then live+=("$p"); fi
    done
    if [ "${#live[@]}" -gt 0 ]; then
        for p in "${live[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
        sleep 0.2
        for p in "${live[@]}"; do
            kill -KILL "$p" 2>/dev/null || true
            wait "$p" 2>/dev/null || true
        done
    fi
    if [ -n "${KVOR_E2E_KEEP:-}" ]; then echo "files kept in $work"; else rm -rf "$work"; fi
}

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Polls a condition (a shell command) every 0.1 s for at most N seconds.
wait_for() {
    local seconds=$1; shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
}
alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }
# Waits at most N seconds for a process to end; its exit status, or 124.
reap() {
    local pid=$1 seconds=$2
    wait_for "$seconds" gone "$pid" || return 124
    local rc=0
    wait "$pid" || rc=$?
    return "$rc"
}

# The station directory "station" with a configuration of 21 lines: the own
# station N0TEST with a known position, the TNC on COM1 at 9600 baud, the
# map view, the path RELAY, VHF, no navigation receiver, local clock.
new_station() {
    "$kvor" --new-station station >/dev/null
    local own="N0TEST    000000 @000000/3858.50N/07629.00W-Test station"
    printf '%s\r\n' "$own" "COM1:" "TNC" "-1 " "9600" " 0 " " 39 " " 76.5 " " 64 " "" "RELAY" "" \
        " 0 " " 0 " "COM2:" "4800" " 0 " " 0 " " 60 " "-1 " " 0 " > station/CFIG212.KVO
}

# Starts the simulator on the scenario net.txt with these options, logging
# to LOG; what the station connects to (its first line of output) in
# $endpoint.
start_sim() {
    local log=$1; shift
    : > sim.out
    "$tncsim" "$@" --scenario net.txt --log "$log" > sim.out 2> sim.err &
    sim_pid=$!
    if ! wait_for 10 test -s sim.out; then
        cat sim.err
        fail "kvor-tncsim printed no endpoint"
        exit 1
    fi
    endpoint=$(head -1 sim.out)
}
# Starts the headless station on the directory "station" with its TNC at
# ENDPOINT, these further options, no keyboard and a trace in trace.txt.
start_kvor() {
    local endpoint=$1; shift
    "$kvor" --headless --dir station --com1 "$endpoint" --com2 none --trace trace.txt "$@" < /dev/null > kvor.out 2>&1 &
    kvor_pid=$!
}
# Stops the simulator (SIGTERM) and waits for it.
stop_sim() {
    kill -TERM "$sim_pid"
    local rc=0
    reap "$sim_pid" 10 || rc=$?
    sim_pid=""
    [ "$rc" -eq 0 ] || fail "kvor-tncsim ended with status $rc"
}
# SIGTERM, the quiet way out: the station must end with status 0.
stop_kvor() {
    kill -TERM "$kvor_pid"
    local rc=0
    reap "$kvor_pid" 10 || rc=$?
    kvor_pid=""
    [ "$rc" -eq 0 ] && pass "the station ended on SIGTERM with status 0" || fail "the station ended on SIGTERM with status $rc"
}

# The station's lines as the simulator read them: "  12.345 < text".
client_lines() { awk '$2 == "<" { sub(/^ *[0-9.]+ < /, ""); print }' "$1"; }

# A screen dump (SIGUSR1) is in the station directory once its text file
# holds all 25 rows: the station makes the file before it writes it.
dumped() {
    local f
    f=$(compgen -G 'station/SC*.TXT' | head -1) && [ "$(wc -l < "$f")" -ge 25 ]
}
