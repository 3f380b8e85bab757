#!/usr/bin/env bash
# Start-up of the game to its first shown start screen, against a bare toolkit program that
# shows one picture, as whole processes on a virtual X server: the time from starting the
# program until its window is mapped and visible, N runs each, median and range.
#   bench/startup.sh [BUILD_DIR] [RUNS]        (defaults: build, 21)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${2:-21}
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 800x600x24 -nolisten tcp 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
read -r -t 20 number <&"$fd"
export DISPLAY=":$number" SDL_AUDIODRIVER=dummy TAZMERIN_DISPLAY=window QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME=$(mktemp -d)

measure() {  # name, then the command; prints the median and range in ms
  local name=$1; shift
  local times=()
  for _ in $(seq "$runs"); do
    local t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    local pid=$!
    # xdotool's own --sync looks only every half second: ask every 5 ms instead.
    until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do sleep 0.005; done
    local t1=$(date +%s%N)
    kill -KILL "$pid"; wait "$pid" 2>/dev/null || true
    times+=($(( (t1 - t0) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v n="$name" '{a[NR]=$1} END {printf "%s: median %d ms, range %d to %d ms, %d runs\n", n, a[int((NR+1)/2)], a[1], a[NR], NR}'
}

cd "$build/game"
measure Puzzles ./Puzzles
measure bare_window "$build/bench/bare_window" Images/101.jpg
