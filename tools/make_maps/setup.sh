#!/usr/bin/env bash
# Installs what the map maker needs when it is missing: Node.js with npm, the Generic
# Mapping Tools with the low- and high-resolution shoreline databases (Debian packages), and the npm
# packages pinned in package-lock.json.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
missing=()
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
command -v gmt >/dev/null 2>&1 || missing+=(gmt)
dpkg -s gmt-gshhg-low >/dev/null 2>&1 || missing+=(gmt-gshhg-low)
dpkg -s gmt-gshhg-high >/dev/null 2>&1 || missing+=(gmt-gshhg-high)
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
if [ ! -d "$here/node_modules/world-atlas" ] || [ ! -d "$here/node_modules/topojson-client" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
