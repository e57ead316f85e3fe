#!/usr/bin/env bash
# The packaging check: installs a build into a temporary prefix, moves the
# installed tree elsewhere (a package is unpacked where the packager says),
# and runs the installed programs: kvor --version must name the project's
# version, and kvor --new-station must copy the installed maps.
#
#   scripts/check-install.sh BUILD_DIR
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
build=${1:?usage: check-install.sh BUILD_DIR}

work=$(mktemp -d "${TMPDIR:-/tmp}/kvor-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "check-install: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$work/staged" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
mv "$work/staged" "$work/usr"
root=$work/usr

for f in bin/kvor bin/kvor-tncsim bin/kvor-navsim bin/kvor-mapgen bin/kvor-export share/kvor/maps/MAPLIST.map share/man/man1/kvor.1 \
         share/applications/kvor.desktop share/doc/kvor/LICENSE share/doc/kvor/FONT.md share/doc/kvor/MAPDATA.md; do
    [ -e "$root/$f" ] || fail "the installed tree lacks $f"
done
for m in maps/*.map; do
    cmp -s "$m" "$root/share/kvor/maps/$(basename "$m")" || fail "the installed maps lack $m"
done

version=$(sed -n 's/^project(kvor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
got=$(env -u KVOR_MAPS_DIR "$root/bin/kvor" --version) || fail "kvor --version failed"
[ "$got" = "kvor $version" ] || fail "kvor --version says \"$got\", not \"kvor $version\""

# A map only the installed tree holds shows that the installed maps, and no
# others, were copied.
printf 'installed\r\n' >"$root/share/kvor/maps/ONLYHERE.map"
env -u KVOR_MAPS_DIR "$root/bin/kvor" --new-station "$work/station" >"$work/new.log" 2>&1 ||
    { cat "$work/new.log" >&2; fail "kvor --new-station failed"; }
for m in "$root"/share/kvor/maps/*; do
    cmp -s "$m" "$work/station/$(basename "$m")" || fail "kvor --new-station did not copy $(basename "$m") from the installed maps"
done
[ "$(ls "$work/station" | wc -l)" -eq "$(ls "$root/share/kvor/maps" | wc -l)" ] ||
    fail "kvor --new-station copied more than the installed maps"

"$root/bin/kvor-tncsim" --help >/dev/null || fail "kvor-tncsim --help failed"
"$root/bin/kvor-mapgen" --help >/dev/null 2>&1 || fail "kvor-mapgen --help failed"
"$root/bin/kvor-export" --help >/dev/null 2>&1 || fail "kvor-export --help failed"
if command -v groff >/dev/null; then
    warnings=$(groff -man -Tutf8 -ww -z "$root/share/man/man1/kvor.1" 2>&1)
    [ -z "$warnings" ] || fail "the manual page has faults: $warnings"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/share/applications/kvor.desktop" || fail "the desktop entry is not valid"
fi
echo "check-install: $got installed; --new-station copied the installed maps"
