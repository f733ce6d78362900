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
# The user's settings and language stay out of the test.
export XDG_CONFIG_HOME=$out/no-settings LC_ALL=C
unset LANGUAGE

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
close_window "title"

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
