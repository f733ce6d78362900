#!/usr/bin/env bash
# Builds the atlas as one self-contained web page, build-web/ondefica.html, and its
# installable form, build-web/app/, with Debian's emscripten; the data files and the form's
# icons come from a native build (build/data, build/packaging/icons). Installs what it needs.
#   scripts/web.sh          build the page
#   scripts/web.sh --test   build it and run its tests in headless Chromium
set -euo pipefail
cd "$(dirname "$0")/.."
test_too=false
[[ "${1:-}" == "--test" ]] && test_too=true

packages=(emscripten node-acorn cmake python3-polib)
# The installable form's test serves it with Python's trial server; the printed sheet's
# reads the browser's PDF with poppler's tools.
$test_too && packages+=(chromium python3 poppler-utils)
# node and npm may come with the machine rather than from Debian.
if $test_too; then
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
scripts/setup.sh --packages "${packages[@]}"

jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
# The data files and the icons of the installable form (and, for the tests, the headless
# program) from the native build.
if [[ ! -x build/ondefica || ! -f build/data/MUNDO.PIC || ! -f build/packaging/icons/512x512/ondefica.png ]] ||
   $test_too; then
  scripts/setup.sh --runtime
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$jobs" --target ondefica ondefica_data ondefica_web_icons
fi

# Debian's emcc runs its optimiser with the system's node and needs its acorn.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
  -DONDEFICA_WEB_DATA="$PWD/build/data" -DONDEFICA_WEB_ICONS="$PWD/build/packaging/icons" >/dev/null
cmake --build build-web -j"$jobs"
echo "page: build-web/ondefica.html ($(stat -c %s build-web/ondefica.html) bytes)"
echo "installable form: build-web/app/ ($(du -sb build-web/app | cut -f1) bytes)"

if $test_too; then
  # The DevTools protocol's client from npm; the browser is Debian's.
  (cd tests/web && { [[ -d node_modules/chrome-remote-interface && -d node_modules/pngjs ]] || npm ci --no-audit --no-fund --silent; })
  node tests/web/run.mjs build-web/ondefica.html build/ondefica build-web/test
  node tests/web/print.mjs build-web/ondefica.html build/ondefica build-web/test
  node tests/web/pointer.mjs build-web/ondefica.html build/ondefica build-web/test-pointer
  node tests/web/app.mjs build-web/app
fi
