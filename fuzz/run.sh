#!/bin/sh
# Builds the libFuzzer harnesses in their own clang folder and runs them.
#
#   fuzz/run.sh [SECONDS] [HARNESS...]
#
# SECONDS (default 60) is each harness's running time; the harnesses (default: all) run side
# by side. Environment:
#   FUZZ_BUILD    the clang build folder (default: build-fuzz beside this folder)
#   FUZZ_WORKERS  processes in all (default: the number of cores, at most 8), shared out
#                 among the harnesses; a harness with more than one runs them as jobs
#   FUZZ_ARGS     more libFuzzer options for every harness
#
# New inputs go to $FUZZ_BUILD/corpus/<harness>; the seeds in fuzz/corpus/<harness> and the
# inputs in fuzz/regressions/<harness> are read, never written. A crash, a leak, a timeout or
# a broken check leaves its input in $FUZZ_BUILD/artifacts/<harness>/ and makes the exit
# status 1. Logs: $FUZZ_BUILD/logs/<harness>/.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-60}
[ $# -gt 0 ] && shift
build=${FUZZ_BUILD:-$root/build-fuzz}

# The slow harnesses first: they get the spare processes.
all="fuzz_store fuzz_datafile fuzz_resmodule fuzz_ini fuzz_dib"
[ -f "$here/fuzz_cursor.cpp" ] && [ -f "$root/platform/win/Cursors.cpp" ] && all="$all fuzz_cursor"
harnesses=${*:-$all}

cores=$(nproc 2>/dev/null || echo 2)
workers=${FUZZ_WORKERS:-$(( cores < 8 ? cores : 8 ))}

# Longest input per harness: room for the biggest seed to grow, small enough to stay fast.
max_len() {
  case $1 in
    fuzz_resmodule) echo 32768 ;;
    fuzz_dib|fuzz_cursor) echo 16384 ;;
    fuzz_store) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAZMERIN_FUZZ=ON -DTAZMERIN_TESTS=OFF >/dev/null
fi
targets=""
for h in $harnesses; do targets="$targets --target $h"; done
mkdir -p "$build/logs"
# shellcheck disable=SC2086
if ! cmake --build "$build" -j"$workers" $targets >"$build/logs/build.log" 2>&1; then
  tail -n 40 "$build/logs/build.log"
  echo "the harnesses did not build; see $build/logs/build.log" >&2
  exit 2
fi

count=$(echo $harnesses | wc -w)
share=$(( workers / count ))
spare=$(( workers % count ))

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

pids=""
for h in $harnesses; do
  each=$share
  if [ "$spare" -gt 0 ]; then each=$(( each + 1 )); spare=$(( spare - 1 )); fi
  [ "$each" -lt 1 ] && each=1
  logs="$build/logs/$h"
  rm -rf "$logs"
  mkdir -p "$logs" "$build/corpus/$h" "$build/artifacts/$h"
  set -- -max_total_time="$seconds" -max_len="$(max_len "$h")" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$build/artifacts/$h/" -print_final_stats=1
  [ -f "$here/$h.dict" ] && set -- "$@" -dict="$here/$h.dict"
  # Several processes are libFuzzer's jobs: whole runs side by side on the shared corpus,
  # each logging to fuzz-<n>.log in the harness's log folder.
  [ "$each" -gt 1 ] && set -- "$@" -jobs="$each" -workers="$each"
  # The store moves every unreadable file aside with a note on standard error, and the PNG
  # decoder behind cursors complains there of every bad image; the harnesses keep their own
  # reports on a copy of it.
  case $h in fuzz_store|fuzz_cursor) set -- "$@" -close_fd_mask=2 ;; esac
  set -- "$@" "$build/corpus/$h" "$here/corpus/$h"
  [ -d "$here/regressions/$h" ] && set -- "$@" "$here/regressions/$h"
  # shellcheck disable=SC2086
  (cd "$logs" && "$build/fuzz/$h" "$@" ${FUZZ_ARGS:-} >"$logs/main.log" 2>&1) &
  pids="$pids $!"
  echo "$h: $each process(es), ${seconds}s, logs in $logs"
done

status=0
for p in $pids; do wait "$p" || status=1; done

for h in $harnesses; do
  # With jobs, each job's log is fuzz-<n>.log and main.log repeats them all; alone, main.log
  # is the only one.
  logs=$(ls "$build/logs/$h"/fuzz-*.log 2>/dev/null || echo "$build/logs/$h/main.log")
  # shellcheck disable=SC2086
  runs=$(cat $logs 2>/dev/null | awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}')
  found=$(find "$build/artifacts/$h" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  echo "$h: $runs runs, $found finding(s)"
  if [ "$found" -gt 0 ]; then
    status=1
    # What the finding was, for a log nobody can log in to read further.
    grep -h -A 30 -E '^==[0-9]+==ERROR|check failed|unexpected exception|deadly signal' "$build/logs/$h"/*.log | head -n 60
    ls "$build/artifacts/$h"
  fi
done
exit $status
