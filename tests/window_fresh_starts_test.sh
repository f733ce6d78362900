#!/usr/bin/env bash
# The window started again and again from an empty state folder (no place kept), each time
# shown and then closed as a user closes it: every start must show its window and every
# run end with status 0 and nothing on standard error (a sanitizer build reports there).
# Skips (77) without Xvfb.
#   window_fresh_starts_test.sh BINARY DATA [OUT] [STARTS]
set -uo pipefail
binary=$1
data=$2
out=${3:-$(mktemp -d)}
starts=${4:-10}
# shellcheck source=scripts/lib/desktop.sh
source "$(dirname "$0")/../scripts/lib/desktop.sh"
need_tools Xvfb xdotool openbox wmctrl
app=
trap 'stop_desktop; [[ -n $app ]] && kill "$app" 2>/dev/null' EXIT
start_desktop 1024x768 || fail "no X display"
export LC_ALL=C
# A sanitizer build: the system libraries' own leaks are not the program's.
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset LANGUAGE XDG_PICTURES_DIR
failed=0
for run in $(seq "$starts"); do
  home=$out/fresh-home-$run
  rm -rf "$home"
  mkdir -p "$home/config" "$home/state"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state SDL_AUDIODRIVER=dummy \
    "$binary" --data "$data" --mute 2>"$out/fresh-$run.txt" &
  app=$!
  if ! wait_window 30; then
    echo "start $run: no window: $(head -c 300 "$out/fresh-$run.txt")"
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    app=
    failed=$((failed + 1))
    continue
  fi
  wmctrl -i -c "$win"
  status=0
  for _ in $(seq 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then
    echo "start $run: still running 30 s after the close"
    kill "$app"
    failed=$((failed + 1))
  fi
  wait "$app"
  status=$?
  app=
  if (( status != 0 )) || [[ -s $out/fresh-$run.txt ]]; then
    echo "start $run: status $status: $(head -c 2000 "$out/fresh-$run.txt")"
    failed=$((failed + 1))
  fi
done
echo "$((starts - failed)) of $starts fresh starts shown and closed cleanly"
(( failed == 0 )) || { echo "FAIL: $failed of $starts fresh starts failed"; exit 1; }
