#!/usr/bin/env bash
# The quick checks, the test command's first stage and the ones to run before a commit:
# the C++ files as .clang-format lays them out, shellcheck on the scripts, and cppcheck's
# fault checks. Each runs in a second or two; every failure is listed at the end.
#   scripts/check.sh           the three checks
#   scripts/check.sh --build   and then build/ with warnings as errors (ONDEFICA_WERROR)
# The files are those git knows, new ones not yet added included.
set -euo pipefail
cd "$(dirname "$0")/.."
build=false
[[ "${1:-}" == "--build" ]] && build=true
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
failed=()
mapfile -t files < <(git ls-files --cached --others --exclude-standard | sort -u)

echo "== format (clang-format)"
cxx=()
for f in "${files[@]}"; do [[ $f == *.cpp || $f == *.h ]] && [[ -f $f ]] && cxx+=("$f"); done
clang-format --dry-run -Werror "${cxx[@]}" || failed+=("format: clang-format -i the files named above")

echo "== shell scripts (shellcheck)"
shells=()
for f in "${files[@]}"; do
  [[ -f $f ]] || continue
  if [[ $f == *.sh ]] || { [[ ${f##*/} != *.* ]] && head -n1 "$f" | grep -qE '^#!.*\b(ba)?sh\b'; }; then
    shells+=("$f")
  fi
done
shellcheck -x "${shells[@]}" || failed+=(shellcheck)

# cppcheck's fault classes only: its errors (null and out-of-range access, uninitialised
# reads, leaks, dangling references, invalidated iterators), its warnings (use after a
# move, conditions and casts that say something else than meant) and portability (the
# page is a 32-bit build). Its style class is left out: taste, not faults.
echo "== static analysis (cppcheck)"
cmake -S . -B build-check -DONDEFICA_TESTS=ON -Wno-dev >/dev/null
mkdir -p build-check/cppcheck
cppcheck --project=build-check/compile_commands.json --cppcheck-build-dir=build-check/cppcheck \
  -j"$jobs" --library=googletest --enable=warning,portability --inline-suppr \
  --suppress=missingInclude --suppress=missingIncludeSystem --quiet --error-exitcode=1 \
  --template='{file}:{line}:{column}: {severity}: {message} [{id}]' || failed+=(cppcheck)

if $build && (( ${#failed[@]} == 0 )); then
  echo "== build with warnings as errors"
  cmake -S . -B build -DONDEFICA_TESTS=ON -DONDEFICA_WERROR=ON >/dev/null
  cmake --build build -j"$jobs" || failed+=("build with -Werror")
fi

if (( ${#failed[@]} )); then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "== checks passed"
