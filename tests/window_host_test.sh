#!/usr/bin/env bash
# The window host under Xvfb: the first frame, pacing while waiting, keys, full screen,
# a screenshot, and closing the window at any moment. Skips (77) without Xvfb.
set -uo pipefail
binary=$1
data=$2
out=${3:-$(mktemp -d)}
for tool in Xvfb xdotool openbox wmctrl; do
  command -v $tool >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; kill $app 2>/dev/null' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
# A window manager, so that closing a window is the polite request a user's close is.
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $xvfb $wm 2>/dev/null; kill $app 2>/dev/null' EXIT
sleep 0.5
fail() { echo "FAIL: $*"; exit 1; }
# The run's own home and folders: no state or pictures of the user's are read or written.
export HOME=$out/home XDG_CONFIG_HOME=$out/home/config XDG_STATE_HOME=$out/home/state
unset XDG_PICTURES_DIR LANGUAGE
# The user's language stays out of the test.
export LC_ALL=C
rm -rf "$HOME"; mkdir -p "$XDG_CONFIG_HOME"
place_file=$XDG_STATE_HOME/ondefica/window
title() { xprop -id "$win" _NET_WM_NAME 2>/dev/null; }
title_has() { title | grep -q -- "$1"; }
pictures_are() {  # $1 finished pictures in the pictures folder
  (( $(ls "$HOME/Imagens" | wc -l) == $1 )) && identify "$HOME"/Imagens/*.png >/dev/null 2>&1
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
[[ $(wc -l <"$out/nodisplay.txt") -eq 1 ]] && grep -q -- "--headless" "$out/nodisplay.txt" ||
  fail "not one line suggesting --headless"

start() {
  SDL_AUDIODRIVER=dummy "$binary" --data "$data" "$@" 2>"$out/stderr.txt" &
  app=$!
  for _ in $(seq 100); do
    win=$(xdotool search --name "Onde Fica" 2>/dev/null | head -1)
    [[ -n "$win" ]] && return 0
    sleep 0.05
  done
  fail "no window appeared"
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
close_window() {
  wmctrl -i -c "$win"
  for _ in $(seq 40); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$app" 2>/dev/null && fail "closing the window did not end the program ($1)"
  wait "$app"; local rc=$?
  [[ $rc -eq 0 ]] || fail "exit status $rc after closing ($1)"
}

# 1. The first frame comes at once; closing during the title's opening ends the program.
t0=$(date +%s%N)
start
t1=$(date +%s%N)
echo "window after $(( (t1 - t0) / 1000000 )) ms"
sleep 0.5
[[ -s "$out/stderr.txt" ]] && fail "the libraries spoke: $(head -3 "$out/stderr.txt")"
close_window "title"
# The first window is the largest 4:3 picture that fits the desktop with its frame, and it
# is kept for the next run.
read -r word x y w h full <"$place_file" || fail "no window place kept"
echo "first window: ${w}x${h} at $x,$y"
(( w <= 1024 && h <= 768 - 16 && h >= 700 && (w * 3 - h * 4) ** 2 <= 16 && full == 0 )) ||
  fail "first window ${w}x${h} does not fit a 1024x768 desktop at 4:3"

# 2. Waiting for a key costs almost nothing; keys move the menu; a screenshot of it.
start
sleep 7  # the title unrolls and waits
xdotool key --window "$win" space
sleep 3
before=$(cpu_ticks); sleep 5; after=$(cpu_ticks)
ticks=$((after - before))
hz=$(getconf CLK_TCK)
echo "cpu while waiting: $ticks ticks in 5 s ($((ticks * 100 / (5 * hz)))% of a core)"
(( ticks * 100 / (5 * hz) <= 2 )) || fail "waiting uses more than 2% of a core"
xdotool key --window "$win" Down
sleep 0.5
xdotool key --window "$win" F11
sleep 0.5
xdotool key --window "$win" F11
sleep 0.5
if command -v import >/dev/null; then import -window root "$out/window-menu.png"; fi
geometry=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')
[[ $geometry == "${w}x${h}" ]] || fail "the window came back at $geometry, not ${w}x${h}"
# F12 twice: two screenshots at the monitor's shape in the desktop's pictures folder.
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
# A pictures folder that cannot be made: a message in the title and nothing else.
echo 'XDG_PICTURES_DIR="$HOME/Imagens/ondefica-*.png/x"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
touch "$HOME/Imagens/ondefica-*.png"
xdotool key --window "$win" F12
wait_for 2 title_has "no screenshot" || fail "no refusal in the title: $(title)"
echo "refused: $(title)"
rm "$HOME/Imagens/ondefica-*.png"
kill -0 "$app" || fail "the refused screenshot ended the program"
xdotool key --window "$win" Down Down Down Down Return
sleep 3  # the relief charts
close_window "chart ticker"

# 3. Closing during a quiz's countdown.
start
sleep 6
xdotool key --window "$win" space
sleep 3
for _ in 1 2 3 4 5 6; do xdotool key --window "$win" Down; sleep 0.3; done
xdotool key --window "$win" Return
sleep 1.5
xdotool key --window "$win" space
sleep 0.5
xdotool key --window "$win" s
sleep 0.5
xdotool key --window "$win" Return
sleep 3  # the clock is running
close_window "quiz countdown"

# 4. Closing during a print's pause.
start --printer "raw:$out/print.prn"
sleep 6
xdotool key --window "$win" space
sleep 3
xdotool key --window "$win" Return
sleep 2
xdotool key --window "$win" Return
sleep 1.5
xdotool key --window "$win" i
sleep 2
[[ -s "$out/print.prn" ]] || fail "nothing was printed"
close_window "print"

# 5. Resizing while the title unrolls, then closing.
start
sleep 1
xdotool windowsize "$win" 500 400
sleep 0.3
xdotool key --window "$win" alt+Return
sleep 0.3
xdotool windowsize "$win" 1000 700
sleep 0.5
close_window "resizing"
echo "window host ok"
