#!/usr/bin/env bash
# The sound device never holds up the window: after the title's music and 6 s of silence
# (the device closed meanwhile), a key is answered as fast as with --mute, and closing the
# window while the device is open costs what it costs muted. Skips (77) without Xvfb.
#   window_sound_test.sh BINARY DATA_DIR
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
frames=$work/frames.log

# One run: $1 the wait after the start before the key (s), then the options. Prints the
# key's time to its first frame and the close's time, in microseconds.
run() {
  local pause=$1; shift
  rm -f "$frames"
  SDL_AUDIODRIVER=dummy ONDEFICA_FRAME_LOG=$frames "$binary" --data "$data" "$@" \
    2>"$work/stderr.txt" &
  app=$!
  wait_window 10 || fail "no window"
  sleep "$pause"
  local mark; mark=$(wc -l <"$frames")
  xdotool key --window "$win" space
  sleep 0.5
  local key_us
  key_us=$(tail -n +"$((mark + 1))" "$frames" |
    awk '$1 == "key" && !k {k = $2} $1 == "present" && k && !f {f = $2} END {print f - k}')
  # The title again, and its music: the device is open and playing when the window closes.
  xdotool key --window "$win" Escape
  sleep 4
  local t0 t1
  t0=$(date +%s%N)
  wmctrl -i -c "$win"
  wait "$app" || fail "exit status $? after closing"
  t1=$(date +%s%N)
  app=
  echo "$key_us $(( (t1 - t0) / 1000 ))"
}
# The title's music ends 13 s after the start; 6 s of silence follow.
read -r key_sound close_sound < <(run 19.5)
read -r key_mute close_mute < <(run 19.5 --mute)
echo "key after 6 s of silence to its first frame: ${key_sound} us (muted: ${key_mute} us)"
echo "closing the window: ${close_sound} us (muted: ${close_mute} us)"
(( key_sound > 0 && key_mute > 0 )) || fail "no frame after the key"
(( key_sound <= key_mute + 10000 )) || fail "the sound device held the key's frame up"
(( close_sound <= close_mute + 20000 )) || fail "the sound device held the closing up"
echo "sound test passed"
