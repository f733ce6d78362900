#!/usr/bin/env bash
# The title tune keeps time through the sound card: the window host plays it for two
# minutes into the sound library's disk driver (a file of the samples the card would have
# played), and over two minutes each loop's first note must start in that file within 5 ms of its moment
# in emulated time, as the sound log gives it, counted from the first note. The card's
# clock may run apart from real time (the disk driver's does, by about 0.3 %), the device
# may pause and resume between loops: neither may move a loop.
#   speaker_timing_test.sh BINARY DATA_DIR [SECONDS]
set -uo pipefail
binary=$1
data=$2
seconds=${3:-132}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v python3 >/dev/null || { echo "no python3: skipped"; exit 77; }
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_STATE_HOME=$work/home/state
mkdir -p "$HOME"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/card.raw \
  timeout "$seconds" "$binary" --data "$data" --sound-log "$work/sound.log" >"$work/out.txt" 2>&1
[[ -s $work/card.raw ]] || { echo "FAIL: nothing was played: $(cat "$work/out.txt")"; exit 1; }
python3 - "$work/sound.log" "$work/card.raw" "$seconds" <<'EOF'
import array, sys
log, raw, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
rate = 44100  # the speaker's samples a second, 16-bit mono
notes = []
for line in open(log):
    if not line.startswith('#'):
        start, frequency, length, kind = line.split()
        notes.append((float(start), float(frequency)))
samples = array.array('h')
samples.frombytes(open(raw, 'rb').read())
# A note starts where sound begins after at least 2 ms of silence (every note of the tune
# ends in a short silence).
onsets, quiet = [], rate
for i, v in enumerate(samples):
    if v == 0:
        quiet += 1
        continue
    if quiet >= rate // 500:
        onsets.append(i / rate)
    quiet = 0
sounded = [n for n in notes if n[1] > 0]
if not sounded or not onsets:
    sys.exit("FAIL: no notes in the sound log or no sound in the capture")
# Each loop begins with phrase 1's four notes c b c c (an octave drop on the fourth).
shape = [round(f) for f in (523.25, 493.88, 523.25, 261.63)]
loops = [i for i in range(len(sounded) - 3) if [round(n[1]) for n in sounded[i:i + 4]] == shape]
base = onsets[0] - sounded[0][0]  # the capture's start against emulated time
worst, late, checked, drift = 0.0, [], 0, 0.0
for k, i in enumerate(loops):
    start = sounded[i][0]
    if start - sounded[0][0] > seconds - 5:
        break  # the capture may end inside this loop
    wanted = start + base
    # Looked for near where the loop before was heard, so that a drift is followed.
    heard = min(onsets, key=lambda t: abs(t - wanted - drift))
    drift = heard - wanted
    off_ms = drift * 1000
    print('loop %2d: emulated %8.4f s, in the capture %8.4f s, %+6.1f ms' % (k + 1, start, heard - base, off_ms))
    worst = max(worst, abs(off_ms))
    checked += 1
    if abs(off_ms) > 5:
        late.append(k + 1)
span = sounded[loops[checked - 1]][0] - sounded[0][0] if checked else 0
print('%d loops over %.1f s; the furthest %.1f ms from its moment' % (checked, span, worst))
if span < 120:
    sys.exit('FAIL: the tune was heard for %.1f s only' % span)
if late:
    sys.exit('FAIL: loops more than 5 ms from their moment: %s' % late)
EOF
