#!/usr/bin/env bash
# The catalogue check catches what it is for: a message to the user left unmarked, and a
# marked one without its Portuguese, each in a copy of the sources with that one fault.
#   catalogue_check_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
faults=(
  'src/paper/probe.cpp|void probe(std::string& error) { error = "the paper jammed"; }|the paper jammed'
  'src/hosts/window/probe.cpp|void probe() { std::fprintf(stderr, "ondefica: the window fell\n"); }|the window fell'
  'src/launch/probe.cpp|const char* probe() { return N_("a text without its Portuguese"); }|a text without its Portuguese'
)
for fault in "${faults[@]}"; do
  IFS='|' read -r file line named <<<"$fault"
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$source_dir/src" "$source_dir/po" "$work/tree/"
  echo "$line" >"$work/tree/$file"
  out=$("$source_dir/po/check.sh" "$work/tree" 2>&1) && fail "no failure for: $line"
  grep -qF -- "$named" <<<"$out" || fail "the failure does not name \"$named\": $out"
  echo "found: $named"
done
"$source_dir/po/check.sh" "$source_dir" >/dev/null 2>&1 || fail "the sources themselves fail the check"
echo "catalogue check test passed"
