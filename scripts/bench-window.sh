#!/usr/bin/env bash
# The window's cost and timing, for this build and an earlier revision side by side, in one
# run. Run by hand (it takes a few minutes); nothing in the test suite calls it.
#
#   scripts/bench-window.sh [--base REV] [--runs N] [BUILD [BASE_BUILD]]
#
# BUILD is this tree's build folder (default: build, configured and built first). Without
# BASE_BUILD, REV (default HEAD~1) is checked out in a scratch worktree and built there.
# Each run starts the program in a window under Xvfb at 1280x1024 with openbox, with a fresh
# home (so the window is the first one the scaling rule gives) and the dummy sound driver
# (a sound device with its own thread, as a desktop's would be), and measures:
#   - CPU of all the process's threads (/proc/PID/task/*/schedstat) during the title's
#     opening, 20 s of waiting at the menu and the closing curtain, in % of one core;
#   - wake-ups a second while waiting at the menu (time slices of all threads);
#   - frames presented a second during the title's opening, and from each key at the menu
#     to the last frame it brought (the finished drawing), from the window host's own frame
#     log (ONDEFICA_FRAME_LOG); a build without that log shows "-";
#   - a do-nothing headless script (hyperfine).
# The runs of the two builds alternate; each figure is the median of the runs, with the
# lowest and highest in brackets.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
base_rev=HEAD~1
runs=3
while [[ $# -gt 0 ]]; do
  case $1 in
    --base) base_rev=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    -h | --help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) break ;;
  esac
done
build=${1:-}
base_build=${2:-}
for tool in Xvfb openbox xdotool wmctrl hyperfine; do
  command -v $tool >/dev/null || { echo "needs $tool (apt-get install xvfb openbox xdotool wmctrl hyperfine)"; exit 1; }
done

scratch=$(mktemp -d)
source scripts/lib/desktop.sh
cleanup() {
  stop_desktop
  if [[ -d $scratch/base ]]; then git -C "$repo" worktree remove --force "$scratch/base" || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

build_in() {  # source folder, build folder
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDEFICA_TESTS=OFF >/dev/null
  cmake --build "$2" -j2 >/dev/null
}
if [[ -z $build ]]; then
  build=$repo/build
  echo "building this tree in $build"
  build_in "$repo" "$build"
fi
if [[ -z $base_build ]]; then
  base_build=$scratch/base-build
  echo "building $(git rev-parse --short "$base_rev") ($base_rev) in a scratch worktree"
  git worktree add --detach "$scratch/base" "$base_rev" >/dev/null 2>&1
  build_in "$scratch/base" "$base_build"
fi
build=$(cd "$build" && pwd)
base_build=$(cd "$base_build" && pwd)
names=(this base)
declare -A folder=([this]=$build [base]=$base_build)

start_desktop 1280x1024

now_us() { echo $(( $(date +%s%N) / 1000 )); }
# Follows the program's threads every 50 ms, so that a thread that ends (the sound device's,
# closed after a silence) keeps what it used: the file holds the time (us) and the CPU
# nanoseconds and time slices of all the threads seen so far.
follow_threads() {
  local pid=$1 file=$2 f tid a c t n
  declare -A ns slices
  while kill -0 "$pid" 2>/dev/null; do
    for f in /proc/"$pid"/task/*/schedstat; do
      tid=${f%/schedstat}; tid=${tid##*/}
      if read -r a _ c <"$f" 2>/dev/null; then ns[$tid]=$a; slices[$tid]=$c; fi
    done
    t=0 n=0
    for tid in "${!ns[@]}"; do t=$((t + ns[$tid])); n=$((n + slices[$tid])); done
    echo "$(now_us) $t $n" >"$file.new" && mv "$file.new" "$file"
    sleep 0.05
  done
}
sleep_until() {  # microseconds since the start
  local left=$(( $1 - ($(now_us) - start) ))
  (( left > 0 )) && sleep "$(printf '%d.%06d' $((left / 1000000)) $((left % 1000000)))"
  return 0
}
percent() {  # cpu ns from two samples, over the microseconds between them
  awk -v a="$1" -v b="$2" -v us="$3" 'BEGIN {printf "%.2f", (b - a) / (us * 1000) * 100}'
}

# One run of one build: prints "figure value" lines.
run_once() {
  local dir=$1 log=$scratch/frames.log
  export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/config XDG_STATE_HOME=$scratch/home/state
  rm -rf "$HOME" "$log"; mkdir -p "$XDG_CONFIG_HOME"
  start=$(now_us)
  LC_ALL=C SDL_AUDIODRIVER=dummy ONDEFICA_FRAME_LOG=$log "$dir/ondefica" --data "$dir/data" 2>/dev/null &
  local app=$!
  local stats=$scratch/threads
  rm -f "$stats"
  follow_threads $app "$stats" &
  local follower=$!
  local win=
  wait_window 2 || { echo "no window" >&2; kill $app; return 1; }
  # The title's opening: its animation ends about 3.35 s after the start.
  local a b t0 t1
  sleep 0.06; read -r t0 a _ <"$stats"
  sleep_until 3250000
  sleep 0.06; read -r t1 b _ <"$stats"
  echo "title_cpu $(percent "$a" "$b" $((t1 - t0)))"
  sleep_until 5000000
  xdotool key --window "$win" space
  sleep 2  # the menu is drawn
  local n0 n1
  read -r t0 a n0 <"$stats"
  sleep 20
  read -r t1 b n1 <"$stats"
  echo "menu_cpu $(percent "$a" "$b" $((t1 - t0)))"
  echo "menu_wakeups $(awk -v n=$((n1 - n0)) -v us=$((t1 - t0)) 'BEGIN {printf "%.1f", n / us * 1e6}')"
  # Eight steps down the menu, to option 9, then the curtain.
  for _ in 1 2 3 4 5 6 7 8; do
    xdotool key --window "$win" Down
    sleep 1
  done
  xdotool key --window "$win" Return
  sleep 0.1
  sleep 0.06; read -r t0 a _ <"$stats"
  sleep 1.1  # the curtain takes about 1.4 s
  sleep 0.06; read -r t1 b _ <"$stats"
  echo "curtain_cpu $(percent "$a" "$b" $((t1 - t0)))"
  for _ in $(seq 100); do kill -0 $app 2>/dev/null || break; sleep 0.05; done
  kill $app 2>/dev/null && wait $app 2>/dev/null
  wait $app 2>/dev/null || true
  wait $follower 2>/dev/null || true
  if grep -q '^present' "$log" 2>/dev/null; then
    awk '$1 == "present" && $2 >= 200000 && $2 < 3200000 {n++} END {printf "title_fps %.1f\n", n / 3.0}' "$log"
    # Key to the last frame it brought, for the eight steps down the menu (the first key,
    # on the title, and the last, the curtain, left out).
    awk '$1 == "key" {k[++keys] = $2} $1 == "present" {if (keys) last[keys] = $2}
         END {for (i = 2; i <= 9 && i <= keys; i++) if (i in last) print last[i] - k[i]}' "$log" |
      sort -n | awk '{v[NR] = $1 / 1000} END {if (NR) printf "menu_key_ms %.1f %.1f %.1f\n", v[int((NR + 1) / 2)], v[1], v[NR]}'
  fi
}

declare -A results
for r in $(seq "$runs"); do
  for name in "${names[@]}"; do
    echo "run $r of $runs: ${name}" >&2
    while read -r figure value rest; do
      results[$name,$figure]+="$value "
      if [[ $figure == menu_key_ms ]]; then results[$name,menu_key_range]+="$rest; "; fi
    done < <(run_once "${folder[$name]}")
  done
done

printf '' >"$scratch/empty.txt"
for name in "${names[@]}"; do
  hyperfine -N --warmup 20 --runs 300 --export-json "$scratch/$name.json" \
    "${folder[$name]}/ondefica --headless --data ${folder[$name]}/data --script $scratch/empty.txt" >/dev/null 2>&1
  results[$name,headless_ms]=$(python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results'][0]; print('%.2f' % (r['median']*1e3))" "$scratch/$name.json")
done

summary() {  # median (min-max) of space-separated values
  tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{v[NR] = $1} END {if (!NR) {print "-"; exit}
    printf "%s (%s-%s)", v[int((NR + 1) / 2)], v[1], v[NR]}'
}
echo
echo "this build: $build"
echo "base build: $base_build"
printf '%-44s %-24s %-24s\n' "figure (median of $runs runs; range)" this base
for row in "title_cpu:title's opening, % of a core" "curtain_cpu:closing curtain, % of a core" \
  "menu_cpu:waiting at the menu (20 s), % of a core" "menu_wakeups:wake-ups a second at the menu" \
  "menu_key_ms:menu key to finished frame, ms" "title_fps:frames a second, title's opening"; do
  figure=${row%%:*}
  printf '%-44s %-24s %-24s\n' "${row#*:}" "$(summary "${results[this,$figure]:-}")" \
    "$(summary "${results[base,$figure]:-}")"
done
printf '%-44s %-24s %-24s\n' "do-nothing headless script, ms (median)" "${results[this,headless_ms]}" \
  "${results[base,headless_ms]}"
echo "(menu key figures per run: median min max)"
for name in "${names[@]}"; do echo "  $name: ${results[$name,menu_key_range]:-}"; done
