# shellcheck shell=bash
# Sourced by the scripts and tests that run the window: an X display of its own (Xvfb)
# with a window manager (openbox), so that a window is placed, framed and closed as on a
# desktop.
#   start_desktop WIDTHxHEIGHT   exports DISPLAY; returns when both answer
#   stop_desktop                 ends them (safe to call more than once)
#   wait_window SECONDS          sets win to the atlas's window once it is there (looked
#                                for every 10 ms); returns 1 if none came in time
desktop_pids=()

start_desktop() {
  local display=:$((100 + RANDOM % 800))
  Xvfb "$display" -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
  desktop_pids=($!)
  export DISPLAY=$display
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
  openbox >/dev/null 2>&1 &
  desktop_pids+=($!)
  for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.05; done
}

wait_window() {
  local deadline=$(( $(date +%s%N) + $1 * 1000000000 ))
  win=
  while (( $(date +%s%N) < deadline )); do
    win=$(xdotool search --name "Onde Fica" 2>/dev/null | head -1) || true
    [[ -n $win ]] && return 0
    sleep 0.01
  done
  return 1
}

stop_desktop() {
  (( ${#desktop_pids[@]} )) && kill "${desktop_pids[@]}" 2>/dev/null
  desktop_pids=()
  return 0
}
