#!/usr/bin/env bash
# The window's mouse under Xvfb with a window manager, clicked with xdotool: clicks, a
# double click, the right button and the wheel reach the same screens as the keys (held by
# the window's own screenshots, byte for byte); a click on the bands around the picture
# gives nothing; and the time from a click to the finished frame of a menu step, beside the
# same for a key. Skips (77) without the tools.
set -uo pipefail
binary=$1
data=$2
out=${3:-$(mktemp -d)}
# shellcheck source=scripts/lib/desktop.sh
source "$(dirname "$0")/../scripts/lib/desktop.sh"
need_tools Xvfb xdotool openbox wmctrl
trap 'stop_desktop; kill $app 2>/dev/null' EXIT
start_desktop 1024x768 || fail "no X display"
own_home "$out"
rm -rf "$HOME"; mkdir -p "$XDG_CONFIG_HOME"
# shellcheck disable=SC2016  # written as the user-dirs file holds it, unexpanded
echo 'XDG_PICTURES_DIR="$HOME/Imagens"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
wait_for() {
  local limit=$1; shift
  local end=$(( $(date +%s%N) + limit * 1000000000 ))
  until "$@"; do (( $(date +%s%N) < end )) || return 1; sleep 0.05; done
}
frames=$out/frames.log
start() {
  local try
  for try in 1 2; do
    rm -f "$frames"
    SDL_AUDIODRIVER=dummy ONDEFICA_FRAME_LOG=$frames "$binary" --data "$data" --mute "$@" \
      2>"$out/stderr.txt" &
    app=$!
    wait_window 5 && return
    # Now and then SDL refuses the window under Xvfb ("Window is too large"); once more.
    echo "no window (try $try): $(cat "$out/stderr.txt")"
    wait "$app" 2>/dev/null
  done
  fail "no window appeared"
}
log_lines() { wc -l <"$frames" 2>/dev/null || echo 0; }
presented() { (( $(tail -n +"$(($1 + 1))" "$frames" 2>/dev/null | grep -c '^present') >= $2 )); }
# Waits until something was presented after log line $1, then nothing new for 0.15 s.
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
key() { local mark; mark=$(log_lines); xdotool key --window "$win" "$@"; settled "$mark"; }
# The window's point over display pixel ($1, $2) of a mode $3 pixels wide: the picture is the
# largest 4:3 one, centred.
point() {
  local w h pw ph
  read -r w h < <(xdotool getwindowgeometry "$win" | awk '/Geometry/ {split($2, s, "x"); print s[1], s[2]}')
  if (( w * 3 <= h * 4 )); then pw=$w; ph=$(( (w * 3 + 2) / 4 )); else ph=$h; pw=$(( (h * 4 + 1) / 3 )); fi
  echo $(( (w - pw) / 2 + (2 * $1 + 1) * pw / (2 * $3) )) $(( (h - ph) / 2 + (2 * $2 + 1) * ph / 400 ))
}
# A click (button $4, clicks $5) at display pixel ($1, $2) of a mode $3 wide, then the
# display settled after what it brought.
click() {
  local mark x y; mark=$(log_lines)
  read -r x y < <(point "$1" "$2" "$3")
  xdotool mousemove --window "$win" "$x" "$y" click --repeat "${5:-1}" --delay 60 "${4:-1}"
  settled "$mark"
}
has_shot() { compgen -G "$HOME/Imagens/ondefica-*.png" >/dev/null; }
shot() {  # F12, and the screenshot renamed $1 (there is never more than one)
  xdotool key --window "$win" F12
  wait_for 5 has_shot || fail "no screenshot"
  sleep 0.3
  mv "$(compgen -G "$HOME/Imagens/ondefica-*.png" | head -1)" "$out/$1.png"
}
sized() { [[ $(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}') == "$1" ]]; }
close_window() {
  wmctrl -i -c "$win"
  for _ in $(seq 40); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$app" 2>/dev/null && fail "closing the window did not end the program"
  wait "$app"
}
same() { cmp -s "$out/$1.png" "$out/$2.png" || fail "$1 and $2 differ"; echo "$1 = $2"; }
mkdir -p "$HOME/Imagens"

# By keys: the menu's fourth name, its chooser, the 17th place, its page, back, the charts.
start --fast
settled
key space
key Down Down Down
shot keys-menu
key Return
key Right Right
shot keys-chooser
key Return
shot keys-page
key Escape
key Escape
key Down Down
shot keys-charts
close_window

# A menu step in real time (paced as a user meets it), by the mouse.
start
settled
click 320 100 640                  # the title: any key
best_key=1000000 best_click=1000000
for _ in 1 2 3; do
  mark=$(log_lines)
  click 291 163 320                # the down arrow's cell
  latency=$(tail -n +"$((mark + 1))" "$frames" |
    awk '$1 == "click" && !k {k = $2} $1 == "present" && k {last = $2} END {print last - k}')
  (( latency < best_click )) && best_click=$latency
done
close_window
echo "menu step: click to finished frame ${best_click} us"
(( best_click < 50000 )) || fail "a finished menu step shows ${best_click} us after its click"

# By the mouse.
start --fast
settled
click 320 100 640
click 200 163 320                  # the fourth name
shot mouse-menu
same keys-menu mouse-menu
click 200 163 320 1 2              # a double click on it: its chooser
click 430 15 640                   # the 17th place
shot mouse-chooser
same keys-chooser mouse-chooser
click 430 15 640                   # the framed place: its page
shot mouse-page
same keys-page mouse-page
click 320 100 640 3                # the right button: Esc, back to the chooser
click 320 100 640 3                # and to the menu
mark=$(log_lines)
xdotool mousemove --window "$win" "$(point 200 130 320 | cut -d' ' -f1)" "$(point 200 130 320 | cut -d' ' -f2)"
xdotool click 5 click 5            # two notches of the wheel, towards the user
settled "$mark"
shot mouse-charts
same keys-charts mouse-charts
# The bands beside a picture narrower than the window take no click.
xdotool windowsize "$win" 1000 600
wait_for 5 sized 1000x600 || fail "no resize"
sleep 0.5
mark=$(log_lines)
xdotool mousemove --window "$win" 20 300 click 1 click 1
sleep 0.5
(( $(tail -n +"$((mark + 1))" "$frames" | grep -c '^click') == 0 )) || fail "a click on the band was taken"
click 200 163 320                  # inside the picture, which is smaller now: still answers
(( $(tail -n +"$((mark + 1))" "$frames" | grep -c '^click') == 1 )) || fail "no click in the picture"
close_window

# The same menu step by a key.
start
settled
key space
for _ in 1 2 3; do
  mark=$(log_lines)
  key Down
  latency=$(tail -n +"$((mark + 1))" "$frames" |
    awk '$1 == "key" && !k {k = $2} $1 == "present" && k {last = $2} END {print last - k}')
  (( latency < best_key )) && best_key=$latency
done
close_window
echo "menu step: key to finished frame ${best_key} us"
[[ -s "$out/stderr.txt" ]] && fail "the program spoke: $(head -3 "$out/stderr.txt")"
echo "window pointer ok"
