#!/usr/bin/env bash
# Every text the host marks for translation has its translation in each catalogue.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xgettext --keyword=tr --keyword=N_ --language=C++ --from-code=UTF-8 --no-location \
  -o "$work/ondefica.pot" "$source_dir"/src/launch/*.cpp
status=0
for po in "$source_dir"/po/*.po; do
  if ! msgcmp "$po" "$work/ondefica.pot"; then
    echo "FAIL: $po lacks texts the program marks (update it from the marked texts)"
    status=1
  fi
  if msgattrib --untranslated --no-obsolete "$po" | grep -q '^msgid'; then
    echo "FAIL: $po has texts without a translation"
    msgattrib --untranslated --no-obsolete "$po"
    status=1
  fi
done
exit $status
