#!/usr/bin/env bash
# The operator's station in a real window: the kvor binary runs on a
# virtual X display (Xvfb, no window manager) and is driven with xdotool
# as an operator drives it.  What the station shows is read back from the
# screen dumps it writes on F12 or SIGUSR1 (SCddhhmm.PNG and .TXT in the
# station directory).
#
#   bash operator_window.sh BUILD_DIR SOURCE_DIR
#
# First start in a new station directory, against kvor-tncsim on a
# pseudo-terminal, whose log shows every packet on the simulated air: the
# start-up questions are answered by typing, the map is shown, the new
# station puts itself on the map with the cursor and Ins (its next position
# report carries the place; the default position never went out), the
# track memory is replayed, L lists the stations heard from the simulated
# net, the other screens are visited, a click of the mouse moves the
# cursor and the wheel zooms, alt-B sets a beacon text (a status report on
# the air: the first start made a station of today), ctrl-S saves, alt-C S
# saves the configuration (which holds the place and the settings of
# today), and Q Q with RETURN at both
# questions ends the program with BACKUP.BK written.  Second start in the same directory: the
# configuration is read (no questions, the map at once) and alt-L loads
# BACKUP.BK.  The second start hears a net of one station, so what the
# LATEST screen shows after alt-L can only have come from the backup.
#
# KVOR_E2E_SHOTS=DIR keeps a copy of every screen dump in DIR.
set -uo pipefail

BUILD=${1:?usage: operator_window.sh BUILD_DIR SOURCE_DIR}
SOURCE=${2:?usage: operator_window.sh BUILD_DIR SOURCE_DIR}
KVOR=$BUILD/kvor
TNCSIM=$BUILD/kvor-tncsim
CALL=N0CALL-9
TYPED_CALL=n0call-9   # typed in lower case; the station upper-cases it
STEP="setting up"

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (scripts/setup.sh installs xvfb and xdotool)" >&2
        exit 1
    fi
done
[ -x "$KVOR" ] || { echo "FAIL: no kvor binary at $KVOR" >&2; exit 1; }
[ -x "$TNCSIM" ] || { echo "FAIL: no kvor-tncsim binary at $TNCSIM" >&2; exit 1; }
VERSION=$("$KVOR" --version | sed -n 's/^kvor //p')
[ -n "$VERSION" ] || { echo "FAIL: kvor --version names no version" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kvor-e2e-window.XXXXXX")
ST=$WORK/station
SHOTS=$WORK/shots
mkdir -p "$SHOTS"
XVFB_PID=""
KVOR_PID=""
SIM_PID=""
SIM_LOG=$WORK/sim.log
KVOR_LOG=""
LAST_DUMP=""
OK=0

stop_kvor() {
    [ -n "$KVOR_PID" ] || return 0
    if kill -0 "$KVOR_PID" 2>/dev/null; then
        kill -TERM "$KVOR_PID" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$KVOR_PID" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$KVOR_PID" 2>/dev/null
    fi
    wait "$KVOR_PID" 2>/dev/null
    KVOR_PID=""
}

stop_sim() {
    [ -n "$SIM_PID" ] || return 0
    kill -TERM "$SIM_PID" 2>/dev/null
    wait "$SIM_PID" 2>/dev/null
    SIM_PID=""
}

cleanup() {
    stop_kvor
    stop_sim
    if [ -n "$XVFB_PID" ]; then
        kill -TERM "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    if [ -n "${KVOR_E2E_SHOTS:-}" ]; then
        mkdir -p "$KVOR_E2E_SHOTS" && cp "$SHOTS"/* "$KVOR_E2E_SHOTS"/ 2>/dev/null
    fi
    if [ "$OK" = 1 ]; then
        rm -rf "$WORK"
    else
        echo "The station directory, the dumps and the logs are kept in $WORK" >&2
    fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL ($STEP): $*" >&2
    if [ -n "$LAST_DUMP" ] && [ -f "$LAST_DUMP" ]; then
        echo "---- the screen as last dumped ($LAST_DUMP):" >&2
        cat -n "$LAST_DUMP" >&2
    fi
    if [ -n "$KVOR_LOG" ] && [ -f "$KVOR_LOG" ]; then
        echo "---- kvor's output (without the sound library's complaints):" >&2
        grep -v '^ALSA lib' "$KVOR_LOG" | tail -20 >&2
    fi
    exit 1
}

step() { STEP=$1; echo "== $STEP"; }

# ---- The display -----------------------------------------------------

# Xvfb picks a free display number and writes it on the descriptor given.
DISPLAY_FILE=$WORK/display
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$DISPLAY_FILE" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$DISPLAY_FILE" ] && break; sleep 0.05; done
[ -s "$DISPLAY_FILE" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
DISPLAY=":$(head -1 "$DISPLAY_FILE")"
export DISPLAY
# No sound card is needed, and a sound server must not hold up the start.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# In a sanitizer build: the X and D-Bus libraries SDL loads (and unloads
# again at its end) keep allocations the leak checker cannot put down to
# anyone; the station's own leaks are the unit tests' to find.  Every other
# sanitizer error still ends kvor with a status this script reports.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# ---- Driving the station ---------------------------------------------

WIN=""

# Starts kvor on the station directory and waits for its window.
start_kvor() {
    KVOR_LOG=$WORK/kvor-$1.log
    shift
    "$KVOR" --dir "$ST" "$@" </dev/null >"$KVOR_LOG" 2>&1 &
    KVOR_PID=$!
    WIN=""
    for _ in $(seq 100); do
        kill -0 "$KVOR_PID" 2>/dev/null || fail "kvor ended at its start"
        WIN=$(xdotool search --name '^kvor$' 2>/dev/null | head -1)
        [ -n "$WIN" ] && break
        sleep 0.1
    done
    [ -n "$WIN" ] || fail "no window named kvor appeared"
    if grep -q "running headless" "$KVOR_LOG"; then fail "kvor could not open its window"; fi
}

# Without a window manager nobody gives the window the keyboard: take it.
focus() {
    xdotool windowfocus --sync "$WIN" >/dev/null 2>&1 || fail "could not give the kvor window the keyboard"
}

keys() { xdotool key --delay 20 "$@" || fail "xdotool key $*"; }
typed() { xdotool type --delay 20 -- "$1" || fail "xdotool type $1"; }

# Asks for a screen dump (by F12, or by SIGUSR1 with "signal") and waits
# for it; the text dump of the screen is then in $LAST_DUMP.  Old dumps are
# removed first, since a new one in the same minute takes the same name.
dump() {
    local name=$1 how=${2:-key} f
    rm -f "$ST"/SC*.PNG "$ST"/SC*.TXT
    if [ "$how" = signal ]; then kill -USR1 "$KVOR_PID"; else keys F12; fi
    # The text dump is there once it holds all 25 rows: the station makes
    # the file before it writes it.
    for _ in $(seq 200); do
        f=$(find "$ST" -maxdepth 1 -name 'SC*.TXT' | head -1)
        [ -n "$f" ] && [ "$(wc -l <"$f")" -ge 25 ] && break
        kill -0 "$KVOR_PID" 2>/dev/null || fail "kvor ended while a screen dump was asked for"
        sleep 0.05
    done
    [ -n "$f" ] || fail "no screen dump appeared after $how"
    [ "$(wc -l <"$f")" -ge 25 ] || fail "the screen dump $f was not written whole"
    mv "$f" "$SHOTS/$name.txt"
    mv "${f%.TXT}.PNG" "$SHOTS/$name.png" 2>/dev/null
    LAST_DUMP=$SHOTS/$name.txt
}

row() { sed -n "${1}p" "$LAST_DUMP"; }

# The text dump drops the blanks at the end of a row.
rtrim() { printf '%s' "$1" | sed 's/ *$//'; }

# Dumps the screen until row R holds TEXT (a fixed text), for at most
# SECONDS; the dumps are named NAME.
wait_row() {
    local r=$1 text secs=$3 name=$4 how=${5:-key} t=0
    text=$(rtrim "$2")
    while :; do
        dump "$name" "$how"
        row "$r" | grep -qF -- "$text" && return 0
        t=$((t + 1))
        [ $t -ge $((secs * 4)) ] && fail "row $r never showed \"$text\" (it shows \"$(row "$r")\")"
        sleep 0.25
    done
}

expect_row() {
    row "$1" | grep -qF -- "$(rtrim "$2")" || fail "row $1 shows \"$(row "$1")\", expected \"$2\""
}

# Waits for kvor to end by itself and checks its exit status.
expect_exit() {
    local rc
    for _ in $(seq 100); do kill -0 "$KVOR_PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$KVOR_PID" 2>/dev/null && fail "kvor did not end"
    wait "$KVOR_PID"
    rc=$?
    KVOR_PID=""
    [ "$rc" = 0 ] || fail "kvor ended with status $rc"
}

# ---- First start -----------------------------------------------------

step "a new station directory"
KVOR_MAPS_DIR=$SOURCE/maps "$KVOR" --new-station "$ST" >"$WORK/new-station.log" 2>&1 || fail "kvor --new-station: $(cat "$WORK/new-station.log")"
[ -f "$ST/MAPLIST.map" ] || fail "the new station directory has no MAPLIST.map"
[ -e "$ST/CFIG212.KVO" ] && fail "the new station directory already has a configuration"
# A track history of a parade unit walking north-east past Annapolis, one
# position a line: the first line is the stations' positions when the file
# before it was written, which a replay passes over.
for i in $(seq 0 40); do
    lat=$((233000 + 75 * i)) lon=$((460000 - 75 * i))   # hundredths of minutes
    printf 'PARADE    221200 +221200/%02d%02d.%02dN/%03d%02d.%02dW/045/003/Parade unit\r\n' \
        $((lat / 6000)) $((lat % 6000 / 100)) $((lat % 100)) $((lon / 6000)) $((lon % 6000 / 100)) $((lon % 100))
done >"$ST/PARADE.HST"

step "first start: the simulated TNC on a pseudo-terminal"
"$TNCSIM" --log "$SIM_LOG" >"$WORK/sim.out" 2>"$WORK/sim.err" &
SIM_PID=$!
for _ in $(seq 100); do [ -s "$WORK/sim.out" ] && break; sleep 0.05; done
PTS=$(head -1 "$WORK/sim.out")
case "$PTS" in /dev/*) ;; *) fail "kvor-tncsim printed no pseudo-terminal: $(cat "$WORK/sim.err")" ;; esac

# The packets the station put on the simulated air, one a line.
air_tx() { grep -F ' air tx ' "$SIM_LOG" 2>/dev/null; }

step "first start: the start-up questions"
start_kvor first --com1 "$PTS" --com2 none
wait_row 23 "Enter your  CALLSIGN or USERID ?" 15 q1-callsign signal
expect_row 1 "\\CFIG212.KVO-NotFound"
focus
typed "$TYPED_CALL"
# F12 dumps the screen as it is when the key comes, before the keys typed
# just ahead of it are echoed: what the station shows is always waited for.
wait_row 23 "CALLSIGN or USERID ?  $TYPED_CALL" 5 q1-typed
keys Return
# Each question, and the answer typed to it: TNC on COM1 at 9600 baud,
# VHF, no GPS or weather station, the PC clock on local time.
answer() {
    wait_row 23 "$1" 10 "$2"
    typed "$3"
    keys Return
}
answer "COM(1), COM(2), or (N)one for TNC (1)?" q2-tncport 1
answer "TNC baud rate (9600)?" q3-baud 9600
answer "Band HF or VHF (VHF)?" q4-band VHF
answer "COM(1), COM(2), or (N)one for GPS/LORAN/WX (N)?" q5-navport N
answer "PC clock running on (Z)ulu or (L)ocal (L)?" q6-clock L

step "first start: the map"
# The map comes first; the TNC is set up while it is shown.  Its rows are
# looked at while the TNC is set up, before the simulated net's first lines
# can reach row 25.
wait_row 3 "Move cursor to your  QTH with" 15 map-first
expect_row 1 "Rng  64 Miles"
expect_row 2 "Lat  39 00.00N"
expect_row 3 "Lon 076 30   W"
expect_row 15 "Annapolis"
# The own position is still the default one: the map asks for it.
expect_row 25 "Hit H for Help..."
wait_row 23 "** MAP is defaulted to Lat/Long/Rng given on 1st 3 lines of MAPLIST.map file **" 15 map-first-ready

step "first start: the cursor and Ins put the station on the map"
focus
# Two large steps north (the shifted arrows with Num Lock off are the digit
# keys), one small step east; the read-out follows when the keys stop.
typed 88
keys Right
# The keys reach the station in their own time: the read-out is taken once
# it has left the start and two dumps in a row show the same place (a
# station slowed down may show the place of the first key alone for a
# moment).
# (Map labels may follow on the same rows.)
readout() {
    local lat lon
    lat=$(row 2 | sed -n 's/^ Lat  \([0-9][0-9]\) \(......\).*/\1\2/p')
    lon=$(row 3 | sed -n 's/^ Lon \([0-9][0-9][0-9]\) \(......\).*/\1\2/p')
    [ ${#lat} = 8 ] && [ ${#lon} = 9 ] && echo "/$lat/$lon"
}
POS="" before=""
for _ in $(seq 60); do
    dump cursor-moved
    row 1 | grep -qF "Rng  64 Miles" && POS=$(readout) || POS=""
    [ -n "$POS" ] && [ "$POS" != "/3900.00N/07630   W" ] && [ "$POS" = "$before" ] && break
    before=$POS
    sleep 0.25
done
expect_row 1 "Rng  64 Miles"
[ -n "$POS" ] || fail "the cursor read-out shows no position: \"$(row 2)\" \"$(row 3)\""
[ "$POS" != "/3900.00N/07630   W" ] || fail "the cursor did not move"
# The read-out cuts the minutes ("30   "); the position the station places
# itself at writes every digit ("30.00"), a blank there being ambiguity.
pos_digits() {
    local lat=${1:1:8} lon=${1:10:9}
    lat="${lat:0:4}.${lat:5:3}"
    lon="${lon:0:5}.${lon:6:3}"
    echo "/${lat// /0}/${lon// /0}"
}
POS=$(pos_digits "$POS")
keys Insert
wait_row 23 "Enter letter indicating object type" 5 ins-symbol
typed Q
keys Return
wait_row 23 "Enter new COURSE (000)" 5 ins-course
keys Return
wait_row 23 "Enter new SPEED  (000)" 5 ins-speed
keys Return
wait_row 23 "Enter new or modified comments (or hit CR)?" 5 ins-comment
typed "Home QTH"
keys Return
wait_row 23 "Enter DAY-TIME (DDHHMM) or CR if now" 5 ins-time
keys Return
wait_row 23 "PosCor position correct and accurate (y/n)" 5 ins-confirm
typed y
keys Return
# The own station is hooked where the cursor stood.
wait_row 22 "Hooked $CALL" 5 placed
row 23 | grep -q '^Pos:+[0-9]\{6\}/' && row 23 | grep -qF -- "$POS-Home QTH" ||
    fail "row 23 does not show the placed record at $POS: \"$(row 23)\""

step "first start: the next position report carries the place"
# Every "air tx" packet is the station's own, under its call: the station
# gives the TNC its call when it initialises it, before anything is sent.
# The first start made a station of today: its position goes out via
# today's path as "=" and the position, without a time stamp.
carried=0
for _ in $(seq 40); do
    air_tx | grep -qE -- " $CALL>KVOR,WIDE1-1,WIDE2-1:=$(printf '%s' "${POS#/}" | sed 's/[.]/[.]/g')-Home QTH$" && { carried=1; break; }
    sleep 0.25
done
[ "$carried" = 1 ] || fail "no position report with $POS-Home QTH went on the air: $(air_tx | tail -5)"
air_tx | grep -qF "0000.00N" && fail "the default position went on the air: $(air_tx | grep -F 0000.00N | head -2)"
air_tx | grep -q " NOCALL>" && fail "a packet went on the air as NOCALL: $(air_tx | grep " NOCALL>" | head -2)"
grep -F ' < BT ' "$SIM_LOG" | grep -qF "0000.00N" && fail "the TNC was given the default position as its beacon text"

step "first start: alt-R replays a track history"
# A redraw first: the own station is no longer at the default position, so
# the map asks no more for it.
keys space
asks=1
for _ in $(seq 40); do
    dump map-placed
    row 3 | grep -qF "Move cursor to your" || { asks=0; break; }
    sleep 0.25
done
[ "$asks" = 0 ] || fail "the map still asks for the own position"
expect_row 1 "Rng  64 Miles"
keys alt+r
wait_row 23 "REPLAY from track history (F)ile or from (M)emory" 5 replay-source
typed F
keys Return
wait_row 7 "The following TRACK HISTORY files are in this directory:" 5 replay-files
grep -qF "PARADE.HST" "$LAST_DUMP" || fail "the file list does not show PARADE.HST"
wait_row 23 "Enter Filename desired" 5 replay-name
typed PARADE
keys Return
wait_row 23 "Enter one unit callsign, or RETURN to see all" 5 replay-unit
keys Return
wait_row 24 " **  REPLAY COMMANDS:  Calls, Re-center, Slow, Fast, Warp-spd, Pause, Quit  ** " 5 replay
expect_row 1 " **** REPLAYING TRACKS *** "
# The replay shows each record on row 25 as it plots it.
for _ in $(seq 60); do
    dump replay-track
    row 25 | grep -qF "PARADE    221200 +221200/" && break
    sleep 0.25
done
row 25 | grep -qF "PARADE    221200 +221200/" || fail "row 25 shows no replayed record: \"$(row 25)\""
expect_row 24 " **  REPLAY COMMANDS:  Calls, Re-center, Slow, Fast, Warp-spd, Pause, Quit  ** "
# Q ends it at the next point; the time-to-go box takes the top right again.
typed q
wait_row 1 " ToGo:" 10 replay-done
row 24 | grep -qF "REPLAY COMMANDS" && fail "the replay commands are still shown on row 24"

step "first start: L, the LATEST list"
typed L
wait_row 2 " LATEST BCNS time of latest receipt " 5 latest-first
expect_row 4 "UNIT      RECVED BEACON TEXT"
expect_row 5 "--------  ------ ------"
expect_row 6 "$CALL"
expect_row 6 "/KVOR $VERSION on line."
# The simulated net's first stations are heard within seconds.
heard=0
for _ in $(seq 60); do
    if [ -n "$(row 7)" ] && [ -n "$(row 8)" ] && [ -n "$(row 9)" ]; then heard=1; break; fi
    sleep 0.5
    typed L
    dump latest-first
done
[ "$heard" = 1 ] || fail "no stations heard from the simulated net within 30 seconds"
for r in 7 8 9; do
    row $r | grep -qE '^[A-Z0-9-]{3,9} +[0-9]{6} ' || fail "row $r is not a station entry: \"$(row $r)\""
done
HEARD=$(row 7 | cut -c1-9 | sed 's/ *$//')

step "first start: the other screens"
typed P
wait_row 2 " POSITIONS!  (80 yard Dupe filter is on) " 5 posits
expect_row 4 "UNIT      RECVED ENTERED   LAT      LONG    CSE SPD Comments"
expect_row 6 "$CALL"
typed W
wait_row 2 " BEACONS - WHEN HEARD.   NUMBER RECEIVED PER HOUR FOR LAST 24 HOURS " 5 when
expect_row 4 "Time(Hrs) "
typed A
wait_row 1 " ALL BEACONS, SHOWN AT TIME OF FIRST RECEIPT " 5 all
# A long list pauses after 18 entries; RETURN ends it.
if row 25 | grep -qF "any key to continue, ENTER to quit"; then keys Return; fi
typed H
wait_row 1 " HELP vr $VERSION " 5 help-1
expect_row 3 " A - All bcns   F - Full length K - Kill msgs    P - Posits      U - Unhook"
typed H
wait_row 1 " HELP... Pg 2 " 5 help-2
typed I
wait_row 1 " INFORMATION " 5 info
keys space
wait_row 1 "Rng  64 Miles" 10 map-again
expect_row 15 "Annapolis"

step "first start: a click moves the cursor, the wheel zooms"
# Where the picture is in the window: the largest 4:3 rectangle, in the
# middle.  win_x and win_y give the window point over the middle of pixel
# X or Y of the 640 x 350 picture.
eval "$(xdotool getwindowgeometry --shell "$WIN" | grep -E '^(WIDTH|HEIGHT)=')"
pw=$WIDTH ph=$((WIDTH * 3 / 4))
if [ "$ph" -gt "$HEIGHT" ]; then ph=$HEIGHT pw=$((HEIGHT * 4 / 3)); fi
ox=$(((WIDTH - pw) / 2)) oy=$(((HEIGHT - ph) / 2))
win_x() { echo $((ox + ($1 * pw + pw / 2) / 640)); }
win_y() { echo $((oy + ($1 * ph + ph / 2) / 350)); }
# The cursor read-out as degrees: latitude north, longitude west.
readout_lat() { row 2 | awk '{ print substr($0, 7, 2) + substr($0, 10, 5) / 60 }'; }
readout_lon() { row 3 | awk '{ print substr($0, 6, 3) + substr($0, 10, 5) / 60 }'; }
lat0=$(readout_lat) lon0=$(readout_lon)
# 80 pixels north and 160 east of the cursor at the centre (320, 200).
xdotool mousemove --window "$WIN" "$(win_x 480)" "$(win_y 120)" click 1 || fail "xdotool click"
moved=0
for _ in $(seq 20); do
    sleep 0.25
    dump mouse-click
    [ "$(readout_lat)" != "$lat0" ] && { moved=1; break; }
done
[ "$moved" = 1 ] || fail "the click did not move the cursor: \"$(row 2)\""
expect_row 1 "Rng  64 Miles"
lat1=$(readout_lat) lon1=$(readout_lon)
# At 64 miles a degree of latitude is 156.25 pixels, a degree of longitude
# 156.25 x 1.371429 x cos(latitude) pixels.
awk -v a="$lat0" -v b="$lat1" -v c="$lon0" -v d="$lon1" 'BEGIN {
    north = (b - a) * 156.25; east = (c - d) * 156.25 * 1.371429 * cos(a / 57.296)
    exit !(north > 78 && north < 82 && east > 157 && east < 163) }' ||
    fail "the click at 160 pixels east, 80 north moved the cursor from $lat0 $lon0 to $lat1 $lon1"
# A wheel step away from the operator zooms in about the cursor, as PgDn;
# one toward zooms out again.
xdotool click 4 || fail "xdotool wheel"
wait_row 1 "Rng  32 Miles" 5 mouse-wheel-in
xdotool click 5 || fail "xdotool wheel"
wait_row 1 "Rng  64 Miles" 5 mouse-wheel-out
# The zoom centred the map on the cursor: the cursor is in the middle now.
[ "$(readout_lat)" = "$lat1" ] || fail "the zoom did not centre on the cursor: \"$(row 2)\""
# End: the start-up view again, for what follows.
focus
keys End
wait_row 1 "Rng  64 Miles" 10 map-startup-view
expect_row 15 "Annapolis"

step "first start: alt-B, a new beacon text goes out as a status report"
# The station takes every packet (it was made for today's net), so no
# beacon heard is filed as new; the beacon text typed here is, and the
# save below writes it to the beacon log.
keys alt+b
wait_row 23 "Enter new Beacon Text..." 5 beacon-prompt
typed "Home station of today"
keys Return
sent_status=0
for _ in $(seq 40); do
    air_tx | grep -qE -- " $CALL>KVOR,WIDE1-1,WIDE2-1:>Home station of today$" && { sent_status=1; break; }
    sleep 0.25
done
[ "$sent_status" = 1 ] || fail "the new beacon text did not go out as a status report: $(air_tx | tail -3)"

step "first start: ctrl-S saves the situation"
keys ctrl+s
wait_row 23 "Enter file if other than (BK" 5 save-prompt
name=$(row 23 | sed -n 's/.*Enter file if other than (\(BK[0-9]\{6\}\.BK\)).*/\1/p')
[ -n "$name" ] || fail "the save prompt offers no BKddhhmm.BK name: \"$(row 23)\""
keys Return
for _ in $(seq 50); do [ -f "$ST/$name" ] && break; sleep 0.1; done
[ -f "$ST/$name" ] || fail "ctrl-S and RETURN did not write $name"
# A save under a name of its own also writes the beacon log and the track
# history.
ls "$ST"/BL[0-9][0-9][0-9][0-9][0-9][0-9].LOG >/dev/null 2>&1 || fail "the save wrote no beacon log BLddhhmm.LOG"
ls "$ST"/TK[0-9][0-9][0-9][0-9][0-9][0-9].HST >/dev/null 2>&1 || fail "the save wrote no track history TKddhhmm.HST"
grep -q "^$HEARD " "$ST/$name" || fail "$name does not hold $HEARD, heard before the save"

step "first start: alt-C S saves the configuration"
keys alt+c
wait_row 23 "Save configuration file or Alter (S or A)?" 5 config-prompt
typed S
keys Return
wait_row 23 "Saving Configuration to \\CFIG212.KVO...  DONE!" 5 config-saved
[ -f "$ST/CFIG212.KVO" ] || fail "alt-C S wrote no CFIG212.KVO"
# The 21 lines, the 22nd (every destination) and the settings of a station
# of today, each written as it is not at its default.
[ "$(wc -l <"$ST/CFIG212.KVO")" = 24 ] || fail "CFIG212.KVO does not have 24 lines"
[ "$(sed -n 11p "$ST/CFIG212.KVO" | tr -d '\r')" = "WIDE1-1,WIDE2-1" ] || fail "CFIG212.KVO line 11 is not today's path"
[ "$(sed -n '22,24p' "$ST/CFIG212.KVO" | tr -d '\r' | tr '\n' ' ')" = "-1  FORMS=-1 DIGI=OFF " ] ||
    fail "CFIG212.KVO does not end in the settings of today: $(sed -n '22,24p' "$ST/CFIG212.KVO")"
head -1 "$ST/CFIG212.KVO" | grep -q "^$CALL " || fail "CFIG212.KVO line 1 is not the own record: $(head -1 "$ST/CFIG212.KVO")"
[ "$(head -1 "$ST/CFIG212.KVO" | cut -c25-43)" = "$POS" ] ||
    fail "CFIG212.KVO line 1 does not hold the place $POS: $(head -1 "$ST/CFIG212.KVO")"
sed -n 2p "$ST/CFIG212.KVO" | grep -q "^COM1:" || fail "CFIG212.KVO line 2 is not COM1:"

step "first start: Q Q quits, handing the TNC back"
typed Q
wait_row 7 "Hit RETURN to go back to program.  Hit Q to quit.." 5 quit-1
typed Q
wait_row 8 "select a new value for Beacon Every (if not 100)" 5 quit-2
keys Return
wait_row 23 "Enter file if other than (BACKUP.BK)" 10 quit-3
expect_row 15 "KVOR has modified a few of your TNC parameters as follows:"
keys Return
expect_exit
[ -f "$ST/BACKUP.BK" ] || fail "quitting did not write BACKUP.BK"
stop_sim

# ---- Second start ----------------------------------------------------

step "second start: the configuration is read"
# One station on the air, heard a few seconds after the TNC is set up.
cat >"$WORK/one-station.txt" <<'EOF'
seed 1
at 4 W9NEW>BEACON:!3900.00N/07630.00W-Heard on the second start
EOF
start_kvor second --com1 "sim:$WORK/one-station.txt" --com2 none
wait_row 1 "Rng" 15 map-second signal
expect_row 25 "Statute Mi -->"
row 1 | grep -qF -- "-NotFound" && fail "the second start did not find the configuration"
grep -qF "CALLSIGN" "$LAST_DUMP" && fail "the second start asked the start-up questions"
focus

step "second start: the net is heard"
typed L
wait_row 2 " LATEST BCNS time of latest receipt " 5 latest-second
expect_row 6 "$CALL"
for _ in $(seq 40); do
    row 7 | grep -qF "W9NEW" && break
    sleep 0.5
    typed L
    dump latest-second
done
expect_row 7 "W9NEW     "

step "second start: alt-L loads BACKUP.BK"
# From the map, so that the LATEST screen that follows is alt-L's.
keys space
wait_row 1 "Rng  64 Miles" 10 map-before-load
keys alt+l
wait_row 2 " LATEST BCNS time of latest receipt " 5 latest-loaded
# Every entry shown but the own one comes from the backup of the first
# run; the station heard in this run is gone with the rest of the old list.
shown=0
for r in $(seq 6 22); do
    entry=$(row "$r")
    [ -z "$entry" ] && continue
    [ "${entry:0:10}" = "$(printf '%-10s' "$CALL")" ] && continue
    # Call and time heard; the text dump shows control characters as their
    # glyphs, the backup holds them as they came.
    grep -q "^${entry:0:16}" "$ST/BACKUP.BK" || fail "row $r \"$entry\" is not in BACKUP.BK"
    shown=$((shown + 1))
done
[ "$shown" -ge 3 ] || fail "the loaded LATEST screen shows $shown entries of the backup"

step "second start: SIGTERM ends the station with a backup"
rm -f "$ST/BACKUP.BK"
kill -TERM "$KVOR_PID"
expect_exit
[ -f "$ST/BACKUP.BK" ] || fail "SIGTERM did not write BACKUP.BK"

OK=1
echo "PASS"
