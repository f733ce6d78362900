#!/usr/bin/env bash
# The window stays where it was left: started and closed ten times under each window
# manager (openbox, and xfwm4 when installed), it stands on the same place; and a window
# started in full screen and taken out of it with F11 fits the usable area of small and
# wide screens. Skips (77) without Xvfb.
#   window_place_test.sh BINARY DATA_DIR
set -uo pipefail
binary=$1
data=$2
work=$(mktemp -d)
# shellcheck source=scripts/lib/desktop.sh
source "$(dirname "$0")/../scripts/lib/desktop.sh"
need_tools Xvfb xdotool openbox wmctrl
trap 'stop_desktop; [[ -n ${app:-} ]] && kill "$app" 2>/dev/null; rm -rf "$work"' EXIT
own_home "$work"
place_file=$XDG_STATE_HOME/ondefica/window

start() {
  SDL_AUDIODRIVER=dummy "$binary" --data "$data" --fast --mute "$@" 2>"$work/stderr.txt" &
  app=$!
  wait_window 10 || fail "no window"
}
close() {
  wmctrl -i -c "$win"
  wait "$app" || fail "exit status $? after closing"
  app=
}
# The window with its frame, as x y w h on the screen.
framed() {
  local extents
  extents=$(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  xwininfo -id "$win" | awk -v e="$extents" '
    BEGIN {split(e, f, " ")}  # left right top bottom
    /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF}
    END {print x - f[1], y - f[3], w + f[1] + f[2], h + f[3] + f[4]}'
}
inside() { framed; }
# Waits until the window has stood still for 0.3 s, then prints its frame.
settled_inside() {
  local last now
  last=$(inside)
  for _ in $(seq 40); do
    sleep 0.3
    now=$(inside)
    [[ $now == "$last" ]] && break
    last=$now
  done
  echo "$now"
}

managers=(openbox)
command -v xfwm4 >/dev/null && managers+=(xfwm4)
for manager in "${managers[@]}"; do
  start_desktop 1024x768 "$manager" || fail "no desktop with $manager"
  rm -rf "$XDG_STATE_HOME"
  mkdir -p "${place_file%/*}"
  echo "window 300 200 640 480 0" >"$place_file"
  first=
  for run in $(seq 10); do
    start
    where=$(settled_inside)
    close
    [[ -n $first ]] || first=$where
    [[ $where == "$first" ]] || fail "$manager: run $run stands at $where, the first at $first"
  done
  read -r word x y w h full <"$place_file"
  echo "$manager: 10 starts from 300,200: the frame kept at $x,$y (${w}x${h}), on the screen at $first"
  [[ "$word $x $y $w $h $full" == "window 300 200 640 480 0" ]] ||
    fail "$manager: the place crept to $x,$y (${w}x${h})"
  stop_desktop
done

# Full screen at the start, then F11: the window fits the usable area.
for screen in 1024x600 1366x768; do
  start_desktop "$screen" || fail "no desktop of $screen"
  rm -rf "$XDG_STATE_HOME"
  start --fullscreen
  settled_inside >/dev/null
  xdotool key --window "$win" F11
  read -r x y w h < <(settled_inside)
  close
  read -r word fx fy fw fh full <"$place_file"
  sw=${screen%x*}
  sh=${screen#*x}
  echo "$screen: out of full screen, the frame at $x,$y ${w}x${h}; kept: $fx,$fy ${fw}x${fh} $full"
  (( x >= 0 && y >= 0 && x + w <= sw && y + h <= sh )) ||
    fail "$screen: the window left full screen at $x,$y ${w}x${h}, outside the screen"
  (( fx >= 0 && fy >= 0 && fx + fw <= sw && fy + fh <= sh && full == 0 )) ||
    fail "$screen: the place kept ($fx,$fy ${fw}x${fh}) is outside the screen"
  stop_desktop
done
echo "place test passed"
