#!/usr/bin/env bash
# The window's settings file damaged in each way a user's can be: every run still opens the
# window, names the file and line (or the file) and why, and uses the rest; and a window
# without a sound device says so and goes on. Skips (77) without Xvfb.
#   settings_window_test.sh BINARY DATA_DIR
set -uo pipefail
binary=$1
data=$2
work=$(mktemp -d)
# shellcheck source=scripts/lib/desktop.sh
source "$(dirname "$0")/../scripts/lib/desktop.sh"
need_tools Xvfb xdotool openbox wmctrl
trap 'stop_desktop; [[ -n ${app:-} ]] && kill "$app" 2>/dev/null; rm -rf "$work"' EXIT
start_desktop 1024x768
own_home "$work"
conf=$XDG_CONFIG_HOME/ondefica/ondefica.conf
mkdir -p "$HOME/papers" "${conf%/*}"

# Makes the settings file of a case: $1 names the damage.
make_settings() {
  rm -rf "$conf"
  case $1 in
    fifo) mkfifo "$conf" ;;
    device) ln -s /dev/zero "$conf" ;;
    folder) mkdir "$conf" ;;
    5MB) { echo "volume = 7"; head -c 5000000 /dev/zero | tr '\0' '#'; } >"$conf" ;;
    binary) head -c 30000 /dev/urandom >"$conf" ;;
    bom) printf '\xef\xbb\xbfscale = 3\nvolume = loud\n' >"$conf" ;;
    tilde) printf 'printer = pdf:~/papers/p.pdf\nvolume = loud\n' >"$conf" ;;
    missing-folder) printf 'printer = pdf:~/x/p.pdf\n' >"$conf" ;;
    unknown-printer) printf 'scale = 3\nprinter = /dev/usb/lp0\n' >"$conf" ;;
    portuguese) printf 'mute = sim\nfullscreen = n\xc3\xa3o\ncolour = red\n' >"$conf" ;;
  esac
}
# case | what standard error must say | the window's height when the rest was used (or -)
cases=(
  "fifo|$conf: the settings file is not a plain file; the defaults are used|-"
  "device|$conf: the settings file is not a plain file; the defaults are used|-"
  "folder|$conf: the settings file is a folder; the defaults are used|-"
  "5MB|$conf: the settings file is larger than 64 KiB; the defaults are used|-"
  "binary|$conf: the settings file is not text; the defaults are used|-"
  "bom|$conf:2: bad value for volume: loud|600"
  "tilde|$conf:2: bad value for volume: loud|-"
  "missing-folder|$conf:1: bad value for printer: pdf:~/x/p.pdf (there is no folder $HOME/x)|-"
  "unknown-printer|$conf:2: bad value for printer: /dev/usb/lp0 (there is no folder /dev/usb)|600"
  "portuguese|$conf:3: unknown setting: colour|-"
)
for row in "${cases[@]}"; do
  IFS='|' read -r damage says height <<<"$row"
  make_settings "$damage"
  rm -rf "$XDG_STATE_HOME"
  SDL_AUDIODRIVER=dummy timeout 20 "$binary" --data "$data" --fast 2>"$work/stderr.txt" &
  app=$!
  wait_window 10 || fail "$damage: no window (stderr: $(head -c 300 "$work/stderr.txt"))"
  grep -qF -- "$says" "$work/stderr.txt" ||
    fail "$damage: the problem is not named: $(head -c 300 "$work/stderr.txt")"
  (( $(wc -l <"$work/stderr.txt") <= 11 )) || fail "$damage: more than 11 lines of messages"
  # Started from a menu nobody sees standard error: the window says it too, for a while.
  for _ in $(seq 40); do
    xprop -id "$win" _NET_WM_NAME | grep -qF "ondefica.conf" && break
    sleep 0.05
  done
  xprop -id "$win" _NET_WM_NAME | grep -qF "ondefica.conf" ||
    fail "$damage: the window does not name the settings file: $(xprop -id "$win" _NET_WM_NAME)"
  grep -q $'\e' "$work/stderr.txt" && fail "$damage: a control byte reached the terminal"
  if [[ $height != - ]]; then
    got=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {split($2, s, "x"); print s[2]}')
    [[ $got == "$height" ]] || fail "$damage: the window is $got high, the settings ask $height"
  fi
  wmctrl -i -c "$win"
  wait "$app"; rc=$?
  app=
  [[ $rc -eq 0 ]] || fail "$damage: exit status $rc after closing the window"
  echo "started with damaged settings ($damage): $(head -1 "$work/stderr.txt")"
done
# No sound device (a misspelt driver): said once, on standard error and in the title, and
# the program goes on silent.
rm -rf "$conf" "$XDG_STATE_HOME"
SDL_AUDIODRIVER=no-such-driver timeout 20 "$binary" --data "$data" --fast 2>"$work/stderr.txt" &
app=$!
wait_window 10 || fail "no window without a sound device"
for _ in $(seq 40); do
  xprop -id "$win" _NET_WM_NAME | grep -qF "no sound device" && break
  sleep 0.05
done
xprop -id "$win" _NET_WM_NAME | grep -qF "no sound device" ||
  fail "the title does not say there is no sound device: $(xprop -id "$win" _NET_WM_NAME)"
wmctrl -i -c "$win"
wait "$app"; rc=$?
app=
[[ $rc -eq 0 ]] || fail "exit status $rc after closing the silent window"
(( $(grep -c "no sound device" "$work/stderr.txt") == 1 )) ||
  fail "no sound device not said once: $(cat "$work/stderr.txt")"
echo "without a sound device: $(cat "$work/stderr.txt")"
echo "settings test passed"
