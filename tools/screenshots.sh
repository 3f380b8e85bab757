#!/usr/bin/env bash
# Takes the README's pictures from the real game on a virtual X server, driven with
# synthetic mouse and key input as a player would: the start screen, the game screen of a
# new player, and the collection screen.
#   tools/screenshots.sh [GAME_DIR] [OUT_DIR]     (defaults: build/game, docs)
# Needs Xvfb, xdotool, xwd (x11-apps) and ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")/.."
game_dir=$(realpath "${1:-build/game}")
out_dir=$(realpath -m "${2:-docs}")
mkdir -p "$out_dir"

work=$(mktemp -d)
xvfb_pid= game=
cleanup() {
  [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 800x600x24 -nolisten tcp 2>/dev/null &
xvfb_pid=$!
read -r -t 20 number <&"$fd"
export DISPLAY=":$number" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

shot() {  # the whole screen, after the windows have settled
  sleep "${2:-1}"
  xwd -root -silent | convert xwd:- "$out_dir/$1.png"
  echo "wrote $out_dir/$1.png"
}
click() { xdotool mousemove --sync "$1" "$2" click 1; }

cd "$game_dir"
./Puzzles &
game=$!
xdotool search --sync --onlyvisible --pid "$game" >/dev/null
# Rest the pointer on "Новая игра", so its description fades in.
xdotool mousemove --sync 396 460
shot start-screen 2

# A new player: the player dialog opens in its new-game mode; a name and Enter.
click 396 460
sleep 3
xdotool type --delay 50 "Маша"
xdotool key Return
sleep 1
# The game screen lists the new player's first level with its first problem selected.
shot game-screen 2

# Back to the start screen: Esc and "Да" to the question.
xdotool key Escape
sleep 1
xdotool key Return
sleep 1
click 396 508
shot collection-screen 2

kill -TERM "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
game=
