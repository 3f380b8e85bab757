#!/usr/bin/env bash
# Sets up, builds and runs the game, or its tests, on a Debian machine.
#   ./tazmerin.sh play   install what is needed, build, lay out build/game and start the game
#                        through its launcher
#   ./tazmerin.sh test   install what is needed, build and run the whole test suite headless
#   ./tazmerin.sh fuzz [SECONDS]
#                        install clang and run every fuzz harness for SECONDS (default 60)
# Environment: BUILD_DIR (default build), BUILD_TYPE (default RelWithDebInfo),
# CMAKE_ARGS (extra configure arguments), JOBS (default: number of cores).
set -euo pipefail

cd "$(dirname "$0")"
mode=${1:-}
case "$mode" in
  play|test|fuzz) ;;
  *) echo "usage: $0 play|test|fuzz [SECONDS]" >&2; exit 2 ;;
esac

packages=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-svg-dev libqt6svg6
  libsdl2-dev libx11-dev libxrandr-dev
  libgtest-dev libgmock-dev libbenchmark-dev libinih-dev
  xvfb xdotool fonts-dejavu-core
  binutils-mingw-w64-i686
  fonts-sil-andika python3-fonttools
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The harnesses are built with clang and its libFuzzer and sanitizer runtimes.
[ "$mode" = fuzz ] && packages+=(clang libclang-rt-14-dev)

build_dir=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}

install_packages
[ "$mode" = fuzz ] && exec fuzz/run.sh "${2:-60}"
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j "$jobs"

if [ "$mode" = test ]; then
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
    ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 600
  exit 0
fi

# The launcher shows its splash and starts the game beside it, with the game folder as the
# game's working directory, wherever this script was started from.
exec "$build_dir/game/Kivrande"
