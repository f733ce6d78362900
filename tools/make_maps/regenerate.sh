#!/usr/bin/env bash
# Redraws the six map pictures into content/maps and their views scaled three times into
# docs/images. Previews (PNG, plain and with the
# catalogue points and relief markers drawn over them) and the fit report go to the folder
# given as the first argument, or to a new temporary folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
"$here/setup.sh"
preview="${1:-$(mktemp -d -t maps-preview-XXXXXX)}"
node "$here/make_maps.mjs" --out "$repo/content/maps" --preview "$preview" --docs "$repo/docs/images"
echo "pictures written to $repo/content/maps; previews and fit report in $preview"
