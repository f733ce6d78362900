#!/usr/bin/env bash
# Printing from the window under Xvfb, closed at the worst moments: the window closed 0 to
# 50 ms after I leaves every PDF whole or none (and says on standard error when the print
# was lost), and a print stalled on a FIFO whose reader takes nothing ends at once on a
# window close or SIGTERM, saying that the print was lost. Skips (77) without Xvfb.
#   window_print_test.sh BINARY DATA [OUT]
set -uo pipefail
binary=$1
data=$2
out=${3:-$(mktemp -d)}/window-print
# shellcheck source=scripts/lib/desktop.sh
source "$(dirname "$0")/../scripts/lib/desktop.sh"
need_tools Xvfb xdotool openbox wmctrl pdftotext python3
app=
reader=
trap 'stop_desktop; [[ -n $app ]] && kill "$app" 2>/dev/null; [[ -n $reader ]] && kill "$reader" 2>/dev/null' EXIT
start_desktop 1024x768 || fail "no X display"
rm -rf "$out"
mkdir -p "$out"
own_home "$out"
export SDL_AUDIODRIVER=dummy
mkdir -p "$XDG_CONFIG_HOME"
frames=$out/frames.log
log_lines() { wc -l <"$frames" 2>/dev/null || echo 0; }
# Waits (up to 15 s) until something was presented after log line $1 and then nothing new
# for 0.2 s.
settled() {
  local mark=${1:-0} end=$(( $(date +%s%N) + 15000000000 )) size
  until (( $(tail -n +"$((mark + 1))" "$frames" 2>/dev/null | grep -c '^present') > 0 )); do
    (( $(date +%s%N) < end )) || fail "nothing presented"; sleep 0.02
  done
  size=$(stat -c %s "$frames")
  while sleep 0.2; [[ $(stat -c %s "$frames") != "$size" ]]; do
    (( $(date +%s%N) < end )) || fail "the display does not settle"
    size=$(stat -c %s "$frames")
  done
}
key() { local mark; mark=$(log_lines); xdotool key --window "$win" "$1"; settled "$mark"; }
# The window on the first place's text page (the title, the menu's first choice, the
# chooser's first place), printing to $1.
start_on_page() {
  rm -f "$frames"
  ONDEFICA_FRAME_LOG=$frames "$binary" --data "$data" --mute --printer "$1" \
    2>"$out/stderr.txt" &
  app=$!
  wait_window 10 || fail "no window appeared"
  settled
  key space
  key Return
  key Return
}
# Waits up to 2 s for the program to end after the close; its time in ms on stdout.
ended_within() {
  local t0=$1
  for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.01; done
  kill -0 "$app" 2>/dev/null && fail "the program did not end within 2 s of $2"
  wait "$app"
  app=
  echo $(( ($(date +%s%N) - t0) / 1000000 ))
}

# 1. A print left to finish: the reference text of the page's PDF.
mkdir -p "$out/ref"
start_on_page "pdf:$out/ref/print.pdf"
xdotool key --window "$win" i
sleep 4  # the print ends two seconds after its last byte
wmctrl -i -c "$win"
ended_within "$(date +%s%N)" "the close" >/dev/null
[[ -f $out/ref/print-1.pdf ]] || fail "no PDF of a print left to finish"
# The text without the header's time, which moves with the clock.
page_text() { pdftotext -layout "$1" - | grep -v '[0-9][0-9]:[0-9][0-9]'; }
page_text "$out/ref/print-1.pdf" >"$out/ref.txt" || fail "the reference PDF does not read"
(( $(wc -l <"$out/ref.txt") >= 18 )) || fail "the reference PDF has $(wc -l <"$out/ref.txt") lines"

# 2. Closed 0 to 50 ms after I: every PDF whole or none, and a lost print said.
whole=0 absent=0
for delay in 0 10 20 30 40 50; do
  folder=$out/close-$delay
  mkdir -p "$folder"
  start_on_page "pdf:$folder/print.pdf"
  xdotool key --window "$win" i
  sleep "0.0$(printf %02d "$delay")"
  wmctrl -i -c "$win"
  took=$(ended_within "$(date +%s%N)" "the close $delay ms after I")
  pdfs=("$folder"/*.pdf)
  if [[ -f ${pdfs[0]} ]]; then
    (( ${#pdfs[@]} == 1 )) || fail "$delay ms: ${#pdfs[@]} PDFs of one print"
    page_text "${pdfs[0]}" | cmp -s - "$out/ref.txt" ||
      fail "$delay ms: the PDF is not the whole page"
    whole=$((whole + 1))
    echo "closed $delay ms after I: the PDF whole, ended in $took ms"
  else
    grep -q "the print under way was lost" "$out/stderr.txt" ||
      fail "$delay ms: no PDF and nothing said: $(cat "$out/stderr.txt")"
    absent=$((absent + 1))
    echo "closed $delay ms after I: no PDF, the loss said, ended in $took ms"
  fi
done
echo "closes after I: $whole PDFs whole, $absent absent with the loss said, none partial"

# 3. A FIFO whose reader holds it open and reads nothing, its pipe full: the print stalls;
# a close, and SIGTERM, end the run at once and say the print was lost.
for how in close SIGTERM; do
  fifo=$out/printer-$how.fifo
  mkfifo "$fifo"
  python3 -c '
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, 1031, 4096)  # a small pipe
time.sleep(600)' "$fifo" &
  reader=$!
  sleep 0.3
  head -c 4096 /dev/zero >"$fifo"  # a full pipe: the print takes nothing from its start
  start_on_page "raw:$fifo"
  xdotool key --window "$win" i
  sleep 2  # the print waits for the printer
  t0=$(date +%s%N)
  if [[ $how == close ]]; then wmctrl -i -c "$win"; else kill -TERM "$app"; fi
  took=$(ended_within "$t0" "the $how during a stalled print")
  grep -q "the print under way was lost" "$out/stderr.txt" ||
    fail "$how during a stalled print: the loss not said: $(cat "$out/stderr.txt")"
  echo "$how during a stalled print: ended in $took ms, the loss said"
  (( took < 1000 )) || fail "$how during a stalled print took $took ms"
  kill "$reader"
  wait "$reader" 2>/dev/null
  reader=
done
echo "printing from the window: all cases passed"
