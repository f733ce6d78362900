# Sourced by the scripts and tests that run the window: an X display of its own (Xvfb)
# with a window manager (openbox), so that a window is placed, framed and closed as on a
# desktop.
#   start_desktop WIDTHxHEIGHT   exports DISPLAY; returns when both answer
#   stop_desktop                 ends them (safe to call more than once)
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

stop_desktop() {
  (( ${#desktop_pids[@]} )) && kill "${desktop_pids[@]}" 2>/dev/null
  desktop_pids=()
  return 0
}
