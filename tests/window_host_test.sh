#!/usr/bin/env bash
# The window host under Xvfb: the first frame, pacing (frames at the refresh, a finished
# drawing shown at once, waiting that wakes nothing), keys, full screen, a screenshot, and
# closing the window at any moment. Skips (77) without Xvfb. The program runs with --fast
# (only waiting takes real time) except where pacing is measured, and the steps wait for
# what they need, seen in the window's frame log, instead of for fixed times.
set -uo pipefail
binary=$1
data=$2
out=${3:-$(mktemp -d)}
# A desktop of its own, with a window manager, so that closing a window is the polite
# request a user's close is.
# shellcheck source=scripts/lib/desktop.sh
source "$(dirname "$0")/../scripts/lib/desktop.sh"
need_tools Xvfb xdotool openbox wmctrl
trap 'stop_desktop; kill $app 2>/dev/null' EXIT
start_desktop 1024x768 || fail "no X display"
# The run's own home and folders: no state or pictures of the user's are read or written.
own_home "$out"
rm -rf "$HOME"; mkdir -p "$XDG_CONFIG_HOME"
place_file=$XDG_STATE_HOME/ondefica/window
title() { xprop -id "$win" _NET_WM_NAME 2>/dev/null; }
title_has() { title | grep -q -- "$1"; }
pictures_are() {  # $1 finished pictures in the pictures folder
  (( $(find "$HOME/Imagens" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l) == $1 )) && identify "$HOME"/Imagens/*.png >/dev/null 2>&1
}
# Waits up to $1 seconds for a command to succeed.
wait_for() {
  local limit=$1; shift
  local end=$(( $(date +%s%N) + limit * 1000000000 ))
  until "$@"; do (( $(date +%s%N) < end )) || return 1; sleep 0.05; done
}

# 0. Without a display: one line, a hint, status 1, at once.
t0=$(date +%s%N)
env -u DISPLAY -u WAYLAND_DISPLAY "$binary" --data "$data" 2>"$out/nodisplay.txt"
rc=$?
t1=$(date +%s%N)
echo "no display: status $rc after $(( (t1 - t0) / 1000000 )) ms: $(cat "$out/nodisplay.txt")"
[[ $rc -eq 1 ]] || fail "status $rc without a display"
(( (t1 - t0) < 1000000000 )) || fail "no quick exit without a display"
if [[ $(wc -l <"$out/nodisplay.txt") -ne 1 ]] || ! grep -q -- "--headless" "$out/nodisplay.txt"; then
  fail "not one line suggesting --headless"
fi

frames=$out/frames.log
start() {
  rm -f "$frames"
  SDL_AUDIODRIVER=dummy ONDEFICA_FRAME_LOG=$frames "$binary" --data "$data" "$@" \
    2>"$out/stderr.txt" &
  app=$!
  wait_window 5 || fail "no window appeared"
}
# CPU nanoseconds and time slices (wake-ups) of all the program's threads.
schedstat() { cat /proc/"$app"/task/*/schedstat | awk '{t += $1; n += $3} END {print t, n}'; }
log_lines() { wc -l <"$frames" 2>/dev/null || echo 0; }
presents_since() { tail -n +"$(($1 + 1))" "$frames" | grep -c '^present'; }
presented() { (( $(presents_since "$1") >= $2 )); }  # $2 frames after log line $1
# Waits (up to 10 s) until the display has settled: something presented after log line $1
# (default: any), then nothing new for 0.15 s.
settled() {
  local mark=${1:-0} end=$(( $(date +%s%N) + 10000000000 )) size
  until presented "$mark" 1; do
    (( $(date +%s%N) < end )) || fail "nothing presented"; sleep 0.02
  done
  size=$(stat -c %s "$frames")
  while sleep 0.15; [[ $(stat -c %s "$frames") != "$size" ]]; do
    (( $(date +%s%N) < end )) || fail "the display does not settle"
    size=$(stat -c %s "$frames")
  done
}
key() {  # a key, then the display settled after what it brought
  local mark; mark=$(log_lines)
  xdotool key --window "$win" "$@"
  settled "$mark"
}
geometry_is() { [[ $(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}') == "$1" ]]; }
close_window() {
  wmctrl -i -c "$win"
  for _ in $(seq 40); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$app" 2>/dev/null && fail "closing the window did not end the program ($1)"
  wait "$app"; local rc=$?
  [[ $rc -eq 0 ]] || fail "exit status $rc after closing ($1)"
}

# 1. The first frame comes at once; closing during the title's opening ends the program.
t0=$(date +%s%N)
start --fast
t1=$(date +%s%N)
echo "window after $(( (t1 - t0) / 1000000 )) ms"
wait_for 5 grep -q '^present' "$frames" || fail "no first frame"
[[ -s "$out/stderr.txt" ]] && fail "the libraries spoke: $(head -3 "$out/stderr.txt")"
close_window "title"
# The first window is the largest 4:3 picture that fits the desktop with its frame, and it
# is kept for the next run.
read -r _ x y w h full <"$place_file" || fail "no window place kept"
echo "first window: ${w}x${h} at $x,$y"
(( w <= 1024 && h <= 768 - 16 && h >= 700 && (w * 3 - h * 4) ** 2 <= 16 && full == 0 )) ||
  fail "first window ${w}x${h} does not fit a 1024x768 desktop at 4:3"

# 2. Pacing, in real time: the title's opening takes its time, at about a frame a refresh;
# a step of the menu is on the screen as soon as it is drawn; waiting for a key wakes the
# process only about once a second and costs almost nothing (silent, so that no sound device
# is kept awake).
start --mute
settled
read -r refresh < <(awk '/^# refresh/ {print $3}' "$frames")
opening=$(awk '$1 == "present" {if (!first) first = $2; last = $2; n++} END {print first, last, n}' "$frames")
read -r first last count <<<"$opening"
fps=$(( (count - 1) * 1000000 / (last - first) ))
echo "title's opening: $count frames in $(( (last - first) / 1000 )) ms ($fps a second, refresh ${refresh} us)"
(( last - first >= 3000000 )) || fail "the title's opening ran ahead of real time"
(( fps >= 1000000 * 3 / 4 / refresh )) || fail "the title's opening shows $fps frames a second"
key space
best=1000000
for step in Down Down Down; do
  mark=$(log_lines)
  key "$step"
  latency=$(tail -n +"$((mark + 1))" "$frames" |
    awk '$1 == "key" && !k {k = $2} $1 == "present" && k {last = $2} END {print last - k}')
  echo "menu step: key to finished frame ${latency} us"
  (( latency < best )) && best=$latency
done
(( best < 50000 )) || fail "a finished menu step shows ${best} us after its key"
read -r cpu0 slices0 < <(schedstat); t0=$(date +%s%N)
sleep 2
read -r cpu1 slices1 < <(schedstat); t1=$(date +%s%N)
wakeups=$(( (slices1 - slices0) * 10000000000 / (t1 - t0) ))  # tenths
permille=$(( (cpu1 - cpu0) * 10000 / (t1 - t0) ))  # tenths
echo "waiting: $((wakeups / 10)).$((wakeups % 10)) wake-ups a second," \
  "$((permille / 10)).$((permille % 10)) per mille of a core"
(( wakeups <= 50 )) || fail "waiting wakes the process $((wakeups / 10)) times a second"
(( permille <= 100 )) || fail "waiting uses more than 1% of a core"
close_window "menu"

# 3. Keys move the menu; full screen and back; screenshots of it.
start --fast
settled
key space
key Down
xdotool key --window "$win" F11
wait_for 5 geometry_is 1024x768 || fail "F11 did not fill the screen"
xdotool key --window "$win" F11
wait_for 5 geometry_is "${w}x${h}" || fail "the window came back at $(xdotool getwindowgeometry "$win")"
settled
if command -v import >/dev/null; then import -window root "$out/window-menu.png"; fi
# F12 twice: two screenshots at the monitor's shape in the desktop's pictures folder.
# shellcheck disable=SC2016  # written as the user-dirs file holds it, unexpanded
echo 'XDG_PICTURES_DIR="$HOME/Imagens"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
xdotool key --window "$win" F12
wait_for 2 title_has Imagens || fail "the title does not say where: $(title)"
xdotool key --window "$win" F12
wait_for 2 pictures_are 2 || fail "not two screenshots"
for shot in "$HOME"/Imagens/*.png; do
  size=$(identify -format '%wx%h' "$shot") || fail "$shot is no picture"
  [[ $size == 1280x960 ]] || fail "screenshot of $size"
  echo "screenshot $(basename "$shot"): $size, $(stat -c %s "$shot") bytes"
done
# In full screen, where no title is seen, F12's result shows over the picture for a few
# seconds; the screenshot itself is of the display alone.
notice_pixels() {  # pixels of the notice's box colour in the picture $1
  convert "$1" -format %c histogram:info:- | awk '/#101850/ {n += $1} END {print n + 0}'
}
xdotool key --window "$win" F11
wait_for 5 geometry_is 1024x768 || fail "F11 did not fill the screen"
settled
xdotool key --window "$win" F12
wait_for 2 pictures_are 3 || fail "no screenshot in full screen"
sleep 0.3
import -window root "$out/notice-fullscreen.png"
seen=$(notice_pixels "$out/notice-fullscreen.png")
echo "full screen after F12: $seen pixels of the notice on the screen"
(( seen > 2000 )) || fail "no notice over the picture after F12 in full screen"
for shot in "$HOME"/Imagens/*.png; do
  (( $(notice_pixels "$shot") == 0 )) || fail "the notice went into the screenshot $shot"
done
xdotool key --window "$win" F11
wait_for 5 geometry_is "${w}x${h}" || fail "the window did not come back from full screen"
# A pictures folder that cannot be made: a message in the title and nothing else.
# shellcheck disable=SC2016  # as above
echo 'XDG_PICTURES_DIR="$HOME/Imagens/ondefica-*.png/x"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
touch "$HOME/Imagens/ondefica-*.png"
xdotool key --window "$win" F12
wait_for 2 title_has "no screenshot" || fail "no refusal in the title: $(title)"
echo "refused: $(title)"
rm "$HOME/Imagens/ondefica-*.png"
kill -0 "$app" || fail "the refused screenshot ended the program"
key Down Down Down Down Return  # the relief charts
mark=$(log_lines)
xdotool key --window "$win" Return  # the map and its ticker
wait_for 5 presented "$mark" 5 || fail "no ticker"
close_window "chart ticker"

# 4. Closing during a quiz's countdown.
start --fast
settled
key space
for _ in 1 2 3 4 5 6; do key Down; done
key Return
key space
key s
key Return  # the clock is running
mark=$(log_lines)
wait_for 5 presented "$mark" 1 || fail "the countdown does not run"
close_window "quiz countdown"

# 5. Closing during a print's pause.
start --fast --printer "raw:$out/print.prn"
settled
key space
key Return
key Return
xdotool key --window "$win" i
wait_for 10 test -s "$out/print.prn" || fail "nothing was printed"
close_window "print"

# 6. SIGHUP (the terminal it was started from closed) during a print ends the run as closing
# the window does: the print is delivered and the place kept.
rm -f "$place_file" "$out"/hup*.pdf
start --printer "pdf:$out/hup.pdf"
settled
key space
key Return
key Return
# In real time, so that the print is still going when the signal comes.
xdotool key --window "$win" i
sleep 0.3
kill -HUP "$app"
wait "$app"; rc=$?
[[ $rc -eq 0 ]] || fail "exit status $rc after SIGHUP"
[[ -s $out/hup-1.pdf ]] || fail "the print under way was lost at SIGHUP"
pdftotext "$out/hup-1.pdf" - | grep -q '[A-Za-z]' || fail "the PDF of the print has no text"
[[ -s $place_file ]] || fail "the window's place was not kept at SIGHUP"

# 7. Resizing while the title unrolls, then closing.
start
wait_for 5 presented 0 10 || fail "the title does not unroll"
xdotool windowsize "$win" 500 400  # below the smallest window: made the smallest
# shellcheck disable=SC2016  # expanded by eval at each try
wait_for 5 eval '! geometry_is "${w}x${h}"' || fail "no resize"
xdotool key --window "$win" alt+Return
wait_for 5 geometry_is 1024x768 || fail "Alt+Enter did not fill the screen"
xdotool key --window "$win" alt+Return
xdotool windowsize "$win" 1000 700
wait_for 5 geometry_is 1000x700 || fail "no resize after full screen"
close_window "resizing"
echo "window host ok"
