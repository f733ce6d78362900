#!/usr/bin/env bash
# Redraws the six map pictures into a temporary folder, prints the map report (every row
# and marker against its real place, land added, largest jump between neighbouring pixels)
# and compares the pictures byte for byte with the committed ones; then runs the fit
# tests. Exit 1 on any difference or failure.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
"$here/setup.sh"
out="$(mktemp -d -t maps-check-XXXXXX)"
trap 'rm -rf "$out"' EXIT
node "$here/make_maps.mjs" --out "$out" --report
status=0
for picture in MUNDO.PIC EUROPA.PIC AFRICA.PIC AMERNOR.PIC AMERSUL.PIC ASIA.PIC; do
    if ! cmp -s "$out/$picture" "$repo/content/maps/$picture"; then
        echo "make_maps: $picture differs from what the sources give (run tools/make_maps/regenerate.sh)" >&2
        status=1
    fi
done
(cd "$here" && node --test test/all.mjs) || status=1
exit $status
