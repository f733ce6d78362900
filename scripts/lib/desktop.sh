# shellcheck shell=bash
# Sourced by the scripts and tests that run the window: an X display of its own (Xvfb)
# with a window manager (openbox, or another), so that a window is placed, framed and closed
# as on a desktop.
#   start_desktop WIDTHxHEIGHT [MANAGER]
#                                exports DISPLAY; returns when both answer, or 1 with a
#                                message if the display does not start (MANAGER: openbox,
#                                the default, or xfwm4)
#   stop_desktop                 ends them (safe to call more than once)
#   wait_window SECONDS          sets win to the atlas's window once it is there (looked
#                                for every 10 ms); returns 1 if none came in time
#   need_tools TOOL…             exits 77 (skipped) when one of them is missing
#   own_home DIR                 the run's own home and folders under DIR/home, and the C
#                                language: no state, settings or pictures of the user's
#   fail MESSAGE…                says FAIL and exits 1
desktop_pids=()

start_desktop() {
  # Xvfb chooses a free display number itself and writes it once it takes connections,
  # so that several runs at once never reach for the same display.
  local number_file number=
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  desktop_pids=($!)
  for _ in $(seq 200); do
    read -r number <"$number_file" 2>/dev/null && [[ -n $number ]] && break
    kill -0 "${desktop_pids[0]}" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$number_file"
  if [[ -z $number ]]; then
    echo "Xvfb did not start" >&2
    stop_desktop
    return 1
  fi
  export DISPLAY=:$number
  if [[ ${2:-openbox} == xfwm4 ]]; then
    # xfwm4 reads its settings through a session bus: one of its own, ended with it.
    local bus bus_pid
    { read -r bus; read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 \
                                            --print-pid=1 2>/dev/null)
    desktop_pids+=("$bus_pid")
    DBUS_SESSION_BUS_ADDRESS=$bus NO_AT_BRIDGE=1 \
      xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 &
  else
    openbox >/dev/null 2>&1 &
  fi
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

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
  done
}

own_home() {
  export HOME=$1/home XDG_CONFIG_HOME=$1/home/config XDG_STATE_HOME=$1/home/state LC_ALL=C
  unset LANGUAGE XDG_PICTURES_DIR
}

fail() {
  echo "FAIL: $*"
  exit 1
}
