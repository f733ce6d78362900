#!/usr/bin/env bash
# The host as installed: its language from the environment (with no locale of it
# installed), the settings file read by the window only, and an installed tree that still
# finds its data and catalogues after being moved elsewhere.
#   host_install_test.sh CMAKE BUILD_DIR [window|no-window]
set -uo pipefail
cmake=$1
build=$2
window=${3:-window}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
binary=$build/ondefica
unset LANGUAGE LC_ALL LC_MESSAGES LANG

# --help and an error message in each language the environment can ask for.
check_words() {  # expected-text, then the environment and options
  local want=$1; shift
  local out
  out=$(env "$@" 2>&1)
  grep -qF -- "$want" <<<"$out" || fail "no \"$want\" from: $* (got: ${out%%$'\n'*})"
}
for env_words in "LANG=pt_PT.UTF-8" "LC_ALL=pt_PT.UTF-8" "LC_MESSAGES=pt_PT" "LANGUAGE=pt" \
                 "LANGUAGE=pt_PT:en LANG=C.UTF-8" "LANG=pt_BR.UTF-8"; do
  read -ra vars <<<"$env_words"
  check_words "Utilização: ondefica [opções]" "${vars[@]}" "$binary" --help
  check_words "valor inválido para --scale: 0 (um número inteiro de 1 a 16)" "${vars[@]}" \
    "$binary" --scale=0
done
for env_words in "LANG=en_GB.UTF-8" "LANGUAGE=pt LC_ALL=C" "LANG=C.UTF-8" "LANGUAGE=en LANG=pt_PT.UTF-8" "HOME=/"; do
  read -ra vars <<<"$env_words"
  check_words "Usage: ondefica [options]" "${vars[@]}" "$binary" --help
  check_words "bad value for --scale: 0 (a whole number from 1 to 16)" "${vars[@]}" \
    "$binary" --scale=0
done

# The window reads the settings and names each bad line; a headless run reads none.
mkdir -p "$work/config/ondefica"
printf 'scale = 2\nvolume = loud\ncolour = red\n' >"$work/config/ondefica/ondefica.conf"
conf=$work/config/ondefica/ondefica.conf
errors=$(XDG_CONFIG_HOME=$work/config SDL_VIDEODRIVER=no-such-driver "$binary" 2>&1)
[[ $? -eq 1 ]] || fail "the window without a display should end with 1"
grep -qF "$conf:2: bad value for volume: loud (a whole number from 0 to 100)" <<<"$errors" ||
  fail "the bad value is not named: $errors"
grep -qF "$conf:3: unknown setting: colour" <<<"$errors" || fail "the unknown name: $errors"
# Then it goes on to open the window: there is no display, or no window in this build.
if [[ $window == window ]]; then went_on="no display is available"; else went_on="this build has no window"; fi
grep -qF "$went_on" <<<"$errors" || fail "the program did not go on: $errors"
printf 'wait 1\n' >"$work/script.txt"
errors=$(XDG_CONFIG_HOME=$work/config "$binary" --script "$work/script.txt" 2>&1) ||
  fail "headless run: $errors"
[[ -z "$errors" ]] || fail "a headless run read the settings: $errors"

# Installed to one prefix, moved to another, the program finds what it needs there.
"$cmake" --install "$build" --prefix "$work/first" >/dev/null || fail "cmake --install"
mv "$work/first" "$work/moved"
printf 'wait 5\ndump %s\n' "$work/title" >"$work/script.txt"
errors=$("$work/moved/bin/ondefica" --script "$work/script.txt" 2>&1) ||
  fail "the moved tree does not run: $errors"
[[ -s "$work/title.png" ]] || fail "no dump from the moved tree"
grep -q "Prima uma tecla" "$work/title.txt" || fail "the moved tree did not show the title"
check_words "Utilização:" LANG=pt_PT.UTF-8 "$work/moved/bin/ondefica" --help
echo "host install test passed"
