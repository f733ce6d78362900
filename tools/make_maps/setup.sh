#!/usr/bin/env bash
# Installs what the map maker needs when it is missing: Node.js with npm, the Generic
# Mapping Tools with the low- and high-resolution shoreline databases (Debian packages), and the npm
# packages pinned in package-lock.json.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
# node and npm may come with the machine rather than from Debian.
packages=(gmt gmt-gshhg-low gmt-gshhg-high)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
"$repo/scripts/setup.sh" --packages "${packages[@]}"
if [ ! -d "$here/node_modules/world-atlas" ] || [ ! -d "$here/node_modules/topojson-client" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
