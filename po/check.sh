#!/usr/bin/env bash
# Every message of the program's rooms to the user is marked for translation (tr, N_), and
# each catalogue translates every marked text.
#   check.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$source_dir"
mapfile -t sources < <(find src -name '*.cpp' -o -name '*.h' | grep -vE '_(test|bench)\.cpp$' | sort)
status=0

# A text given to an error, a reason or standard error is a message to the user: one with
# words in it must be marked where it is written. The machine speaks to the user only
# through the emulated display (its other texts are diagnostics for the tests).
mapfile -t rooms < <(printf '%s\n' "${sources[@]}" | grep -vE '^src/machine/')
unmarked=$(grep -nHE '(\b(error|reason|failure|why)\s*\+?=[^=]|stderr|std::cerr|Message\()' \
  "${rooms[@]}" | grep -vE '\b(tr|N_)\(' | sed -E 's/"ondefica: %s\\n"//g' |
  grep -E '"[^"]*[A-Za-z]{3,}[^"]*"' || true)
if [[ -n $unmarked ]]; then
  echo "FAIL: messages to the user not marked for translation (tr or N_):"
  echo "$unmarked"
  status=1
fi

xgettext --keyword=tr --keyword=N_ --language=C++ --from-code=UTF-8 --no-location \
  -o "$work/ondefica.pot" "${sources[@]}"
# The web page marks its words the same way: tr("...") in its script, {{tr "..."}} and
# {{js "..."}} in its shell (read here as the script's calls).
page=src/hosts/web/page
grep -o '{{\(tr\|js\) "[^"]*"}}' "$page/shell.html" | sed 's/^{{[a-z]* \(".*"\)}}$/tr(\1);/' \
  >"$work/shell-words.js"
xgettext --join-existing --keyword=tr --language=JavaScript --from-code=UTF-8 --no-location \
  -o "$work/ondefica.pot" "$page/host.js" "$work/shell-words.js"
for po in po/*.po; do
  if ! msgcmp "$po" "$work/ondefica.pot" 2>/dev/null; then
    echo "FAIL: $po lacks texts the program marks (update it from the marked texts):"
    msgmerge --quiet --no-fuzzy-matching "$po" "$work/ondefica.pot" |
      msgattrib --untranslated --no-obsolete | sed '1,/^$/d'
    status=1
  fi
  if msgattrib --untranslated --no-obsolete "$po" | grep -q '^msgid'; then
    echo "FAIL: $po has texts without a translation"
    msgattrib --untranslated --no-obsolete "$po"
    status=1
  fi
done
exit $status
