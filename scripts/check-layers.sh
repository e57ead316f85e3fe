#!/usr/bin/env bash
# The layering check: the station's layers, as the #include lines show them.
#
#   platform/      knows nothing of the station: includes platform/ only.
#   core/          the foundation: includes core/ and platform/ only; its
#                  station.h gathers the subsystems' state headers.
#   subsystems     link/ nav/ lists/ tables/ files/ map/ help/, in this
#                  order from the top down: each includes the subsystems
#                  below its own (the allowed-below list of each, below),
#                  the core and the platform, never one above it and never
#                  the top.  Work that the long loops below the link must
#                  keep going (the once-a-second housekeeping) is reached
#                  through core/secondhook.h, which the top sets.
#   top/           start-up, main loop, dispatcher, configuration: top/top.h
#                  is included by app/, top/, tests/, bench/, fuzz/ only.
#   tnc/ sim/      the TNC of the station's family with its air pluggable,
#                  and the simulated net: they stand outside the station
#                  (the station treats its TNC as an outside device) and
#                  include no station header; only app/, sim/, tools/ and
#                  tests, benchmarks and fuzz targets include tnc/.
#
# Besides: SDL, termios, pseudo-terminals and sockets appear in platform/
# only (tests/ play the far ends with them too); the test platform's header
# is for tests, benchmarks and fuzz targets; state headers (*/state.h) hold
# plain structs and include no routines; no header outside tests/ includes
# core/station.h, so including a routine header never brings the whole
# station; and a station file includes no routine header it does not use.
#
# Run from anywhere: scripts/check-layers.sh [SOURCE_DIR].  Prints one line
# per broken rule, naming the file and the rule, and fails when there is one.
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2

subsystems="link nav lists tables files map help"
# The subsystems each one may include, besides its own folder: those below it.
below() {
    case "$1" in
        link) echo "nav lists tables files map help" ;;
        nav) echo "lists tables files map help" ;;
        lists) echo "tables files map help" ;;
        tables) echo "files map help" ;;
        files) echo "map help" ;;
        map) echo "help" ;;
        help) echo "" ;;
    esac
}
fails=0
fail() {
    echo "check-layers: $1: $2"
    fails=$((fails + 1))
}

# The quoted includes of a file, one a line.
includes() { sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"; }
# The system includes of a file, one a line.
sysincludes() { sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$1"; }
folder() { echo "${1%%/*}"; }
is_subsystem() { case " $subsystems " in *" $1 "*) return 0 ;; esac; return 1; }

sources=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||')
sources=$(echo "$sources" | grep -v '^build')

for f in $sources; do
    [ -f "$f" ] || continue
    dir=$(folder "$f")
    for inc in $(includes "$f"); do
        to=$(folder "$inc")
        case "$dir" in
            platform)
                [ "$to" = platform ] || fail "$f" "the platform knows nothing of the station: it includes $inc (platform/ includes platform/ only)" ;;
            core)
                if [ "$f" = core/station.h ]; then
                    case "$inc" in core/state.h|*/state.h) ;; *)
                        fail "$f" "station.h gathers state headers only: it includes $inc" ;; esac
                elif [ "$to" != core ] && [ "$to" != platform ]; then
                    fail "$f" "the core foundation calls only the platform: it includes $inc (core/ includes core/ and platform/ only)"
                fi ;;
            sim)
                case "$inc" in sim/*|tnc/*|platform/platform.h|platform/net.h|core/text.h|core/record.h) ;; *)
                    fail "$f" "the simulated net stands outside the station: it includes $inc (sim/ includes sim/, tnc/, platform/platform.h, platform/net.h, core/text.h and core/record.h only)" ;; esac ;;
            tnc)
                case "$inc" in tnc/*|platform/platform.h|platform/net.h|platform/device.h|core/text.h|core/record.h) ;; *)
                    fail "$f" "the station's TNC stands outside the station: it includes $inc (tnc/ includes tnc/, platform/platform.h, platform/net.h, platform/device.h, core/text.h and core/record.h only)" ;; esac ;;
            tools)
                case "$inc" in tools/*|sim/*|tnc/*|platform/platform.h|platform/net.h|platform/process.h|platform/pty.h|core/text.h|core/record.h|core/civil.h) ;; *)
                    fail "$f" "the helper programs stand outside the station: it includes $inc" ;; esac ;;
        esac
        if is_subsystem "$dir"; then
            if ! is_subsystem "$to" && [ "$to" != core ] && [ "$to" != platform ]; then
                fail "$f" "a subsystem calls the subsystems below it, the core and the platform only: it includes $inc"
            elif is_subsystem "$to" && [ "$to" != "$dir" ]; then
                case " $(below "$dir") " in *" $to "*) ;; *)
                    fail "$f" "$to/ stands above $dir/ (from the top: $subsystems): it includes $inc ($dir/ includes $(below "$dir" | sed 's/ /, /g; s/^$/no other subsystem/'))" ;;
                esac
            fi
        fi
        case "$inc" in
            tnc/*)
                case "$dir" in app|sim|tnc|tools|tests|bench|fuzz) ;; *)
                    fail "$f" "the station talks to its TNC through the TNC port only: it includes $inc (tnc/ is included by app/, sim/, tools/, tests, benchmarks and fuzz targets)" ;; esac ;;
            top/top.h)
                case "$dir" in app|top|tests|bench|fuzz) ;; *)
                    fail "$f" "the top is called from app/, tests, benchmarks and fuzz targets only: it includes top/top.h" ;; esac ;;
            platform/testplatform.h)
                case "$dir" in platform|tests|bench|fuzz) ;; *)
                    fail "$f" "the test platform is for tests, benchmarks and fuzz targets only: it includes platform/testplatform.h" ;; esac ;;
            platform/internal.h)
                [ "$dir" = platform ] || fail "$f" "platform/internal.h is the platform's own: it is included from outside platform/" ;;
            platform/window.h)
                case "$f" in platform/*|tests/*) ;; *)
                    fail "$f" "platform/window.h is the window presenter's own (and its tests'): it is included here" ;; esac ;;
            core/station.h)
                case "$f" in *.h)
                    case "$dir" in tests) ;; *)
                        fail "$f" "a header never includes core/station.h (only .cpp files do), so a routine header does not bring the whole station" ;; esac ;; esac ;;
        esac
        case "$f" in */state.h)
            [ "$f" = core/station.h ] || [ "$inc" = core/record.h ] || [ "$inc" = core/table.h ] ||
                [ "$inc" = core/stationtable.h ] || [ "$inc" = core/version.h ] ||
                fail "$f" "a state header holds plain structs: it includes $inc (state headers include core/record.h, core/table.h, core/stationtable.h, core/version.h and the standard library only)" ;;
        esac
    done
    # A state header declares no routines.
    case "$f" in */state.h)
        sed -e 's://.*$::' "$f" | grep -qE '^[A-Za-z_][A-Za-z0-9_:<>,&* ]*[ &*][A-Za-z_][A-Za-z0-9_]*\(.*\)[^{]*;' &&
            fail "$f" "a state header holds plain structs: it declares a routine (routines go into a routine header of the folder)" ;;
    esac
    # SDL, termios, pseudo-terminals and sockets live in the platform.
    case "$dir" in
        platform|tests) ;;
        *)
            for inc in $(sysincludes "$f"); do
                case "$inc" in
                    SDL*|termios.h|pty.h|sys/socket.h|sys/un.h|netinet/*|arpa/inet.h|netdb.h)
                        fail "$f" "SDL, termios and sockets appear only in platform/: it includes <$inc>" ;;
                esac
            done ;;
    esac
done

# The names a routine header declares: functions, constants, types and
# namespaces at the start of a line, and its macros.
declared() {
    {
        sed -e 's://.*$::' "$1" | grep -v '^[[:space:]]' | grep -v '^#' |
            sed -n -e 's/^[^(]*[^A-Za-z0-9_(]\([A-Za-z_][A-Za-z0-9_]*\)[[:space:]]*(.*/\1/p' \
                   -e 's/^\(struct\|class\|namespace\|enum class\|enum\) \([A-Za-z_][A-Za-z0-9_]*\).*/\2/p' \
                   -e 's/^\(inline \)\{0,1\}constexpr [A-Za-z_:<>]* \([A-Za-z_][A-Za-z0-9_]*\).*/\2/p'
        sed -n 's/^[[:space:]]*#[[:space:]]*define[[:space:]]\{1,\}\([A-Za-z_][A-Za-z0-9_]*\).*/\1/p' "$1"
    } | sort -u
}
# Every station file includes only routine headers it uses.
for f in $sources; do
    [ -f "$f" ] || continue
    case "$f" in
        core/*.cpp|top/*.cpp|app/*.cpp|link/*.cpp|lists/*.cpp|tables/*.cpp|map/*.cpp|nav/*.cpp|files/*.cpp|help/*.cpp) ;;
        *) continue ;;
    esac
    code=$(sed -e 's://.*$::' -e '/^[[:space:]]*#[[:space:]]*include/d' "$f")
    for inc in $(includes "$f"); do
        case "$inc" in
            */state.h|core/station.h|core/record.h) continue ;;   # the state, used through S
            core/*|platform/*|top/*|link/*|lists/*|tables/*|map/*|nav/*|files/*|help/*|sim/*|tnc/*) ;;
            *) continue ;;
        esac
        [ -f "$inc" ] || continue
        names=$(declared "$inc" | paste -sd'|' -)
        [ -n "$names" ] || continue
        echo "$code" | grep -qwE "$names" ||
            fail "$f" "includes $inc but uses nothing it declares (each file includes the headers it really uses)"
    done
done

if [ "$fails" -gt 0 ]; then
    echo "check-layers: $fails broken rule(s); the layers are described in scripts/check-layers.sh"
    exit 1
fi
echo "check-layers: the layers hold"
