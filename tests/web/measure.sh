#!/usr/bin/env bash
# The web page and the native window host side by side, in one run: time to the first
# frame and to the title's prompt, CPU while the menu waits, size and peak memory.
#   tests/web/measure.sh PAGE NATIVE_BINARY DATA_FOLDER [SECONDS_AT_MENU]
set -euo pipefail
page=$(realpath "$1") binary=$2 data=$3 seconds=${4:-20}
here=$(dirname "$0")

echo "== page"
(cd "$here" && node measure.mjs "$page")

echo "== window host (Xvfb with openbox)"
# shellcheck source=scripts/lib/desktop.sh
source "$here/../../scripts/lib/desktop.sh"
app=
trap 'stop_desktop; [[ -n $app ]] && kill $app 2>/dev/null; true' EXIT
start_desktop 1280x1024
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
t0=$(now_ms)
SDL_AUDIODRIVER=dummy "$binary" --data "$data" --scale 3 2>/dev/null &
app=$!
wait_window 10 || { echo "no window" >&2; exit 1; }
first=$(( $(now_ms) - t0 ))
# The title's prompt: the last change of the window's picture before it stands still.
last=$(now_ms) previous="" changed=$last
while (( $(now_ms) - t0 < 9000 )); do
  sum=$(import -window "$win" rgb:- 2>/dev/null | md5sum)
  [[ "$sum" != "$previous" ]] && changed=$(now_ms)
  previous=$sum
  sleep 0.05
done
prompt=$(( changed - t0 ))
xdotool key --window "$win" space
sleep 3
ticks0=$(awk '{print $14 + $15}' "/proc/$app/stat")
sleep "$seconds"
ticks1=$(awk '{print $14 + $15}' "/proc/$app/stat")
hz=$(getconf CLK_TCK)
peak=$(awk '/VmHWM/ {print $2}' "/proc/$app/status")
module=$(dirname "$binary")/ondefica-window.so
size=$(( $(stat -c %s "$binary") + $( [[ -f $module ]] && stat -c %s "$module" || echo 0) + $(du -sb "$data" | cut -f1) ))
echo "{\"first_frame_ms\":$first,\"title_prompt_ms\":$prompt,\"menu_cpu_percent\":$(awk -v t=$((ticks1 - ticks0)) -v h="$hz" -v s="$seconds" 'BEGIN {printf "%.2f", t * 100 / h / s}'),\"program_window_and_data_bytes\":$size,\"peak_kib\":$peak}"
