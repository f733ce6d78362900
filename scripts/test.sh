#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: first the quick checks (scripts/check.sh:
# format, shellcheck, cppcheck, in seconds) and the normal build with warnings as errors;
# then its tests (the window host's under Xvfb), the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, short fuzzing runs, the check that the committed map
# pictures regenerate exactly, the Debian package (built, checked with lintian, unpacked
# and run) and the web page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# ONDEFICA_JOBS caps the parallel jobs on a shared machine (default: every core).
jobs=${ONDEFICA_JOBS:-$(nproc)}

echo "== quick checks"
scripts/check.sh

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDEFICA_TESTS=ON -DONDEFICA_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== sanitizers"
# The window too: its tests start it under Xvfb from an empty state folder.
cmake -S . -B build-sanitize -DONDEFICA_SANITIZE=ON -DONDEFICA_WINDOW=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-sanitize -j"$jobs"
ONDEFICA_ROUND_TRIPS=5000 ONDEFICA_SOAK_PRESSES=10000 \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

if [[ -x fuzz/run.sh ]]; then
  echo "== fuzzing"
  fuzz/run.sh 15
fi

if [[ -x tools/make_maps/check.sh ]]; then
  echo "== map pictures"
  tools/make_maps/check.sh
fi
echo "== Debian package"
scripts/package.sh --check

echo "== web page"
scripts/web.sh --test

echo "== all tests passed"
