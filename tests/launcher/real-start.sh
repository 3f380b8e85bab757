#!/usr/bin/env bash
# The built launcher as a player meets it: the game folder in a path with blanks and
# Cyrillic letters, the launcher started from another directory on a virtual X server, a
# real click on "СТАРТ!", and the game comes up with the game folder as its working
# directory while the launcher ends.
#   real-start.sh copy GAME_DIR       the build's game folder, copied
#   real-start.sh install BUILD_DIR   the copy that `cmake --install` lays out, started
#                                     through its command bin/tazmerin
set -euo pipefail
mode=$1 from=$2
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  pkill -KILL -f "$work/" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [ "$mode" = install ]; then
  prefix="$work/Игры и головоломки"
  cmake --install "$from" --prefix "$prefix" >/dev/null
  folder="$prefix/lib/tazmerin"
  launcher_command="$prefix/bin/tazmerin"
else
  folder="$work/Игры и головоломки/Tazmerin 1"
  mkdir -p "$folder"
  cp -r "$from"/. "$folder"/
  launcher_command="$folder/Kivrande"
fi

# A server of its own, on a display number it picks itself.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 800x600x24 -nolisten tcp 2>/dev/null &
xvfb_pid=$!
read -r -t 20 number <&"$fd" || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$number"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export TAZMERIN_DISPLAY=window XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy
# Under the sanitizers the desktop's own libraries (D-Bus, fontconfig) keep memory to the
# end on a real display; that is not ours to report.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

cd /
"$launcher_command" &
launcher=$!

window=$(xdotool search --sync --onlyvisible --pid "$launcher" 2>/dev/null | head -n1)
[ -n "$window" ] || { echo "FAIL: the splash window did not show"; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
# "СТАРТ!" is at 264, 416, 129 x 33 in the window.
xdotool mousemove --sync $((X + 264 + 64)) $((Y + 416 + 16)) click 1

for _ in $(seq 50); do kill -0 "$launcher" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$launcher" 2>/dev/null; then echo "FAIL: the launcher did not end"; exit 1; fi
wait "$launcher" || { echo "FAIL: the launcher ended with an error"; exit 1; }

game=
for _ in $(seq 100); do
  game=$(pgrep -f "^$folder/Puzzles" | head -n1 || true)
  [ -n "$game" ] && break
  sleep 0.1
done
[ -n "$game" ] || { echo "FAIL: the game did not start"; exit 1; }
cwd=$(readlink "/proc/$game/cwd")
[ "$cwd" = "$folder" ] || { echo "FAIL: the game runs in '$cwd', not in '$folder'"; exit 1; }
# The game shows its start screen.
xdotool search --sync --onlyvisible --pid "$game" >/dev/null
echo "PASS: the launcher started the game in '$folder' and ended"
kill -TERM "$game"
