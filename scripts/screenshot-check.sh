#!/usr/bin/env bash
# Starts the program on the sample ring under a private Xvfb display, takes a screenshot of the screen
# and checks what a user would see: a real window (menus, toolbar, view and status bar give many
# colours) whose maximised front view shows the background, the grid, the axes and the ring in its
# layers' colours. Usage: scripts/screenshot-check.sh PROGRAM OUTPUT.png
set -uo pipefail
program=$1
shot=$2
design="$(cd "$(dirname "$0")/.." && pwd)/data/samples/ring.ozd"
command -v Xvfb >/dev/null && command -v import >/dev/null || { echo "no Xvfb or ImageMagick"; exit 1; }

work=$(mktemp -d)
trap 'kill "$app" "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"
[ "$display" != ":" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

ORVANITE_HOME="$work/home" XDG_RUNTIME_DIR="$work" DISPLAY=$display "$program" "$design" >"$work/app.log" 2>&1 &
app=$!
sleep 3
if ! kill -0 "$app" 2>/dev/null; then echo "the program ended early:"; cat "$work/app.log"; exit 1; fi
import -display "$display" -window root "$shot" || exit 1
colours=$(convert "$shot" -format '%k' info:)
echo "screenshot $shot: $colours colours"
[ "${colours:-0}" -ge 8 ] || { echo "the screen shows no window"; exit 1; }

# Pixels of one colour (#RRGGBB) on the screen.
histogram=$(convert "$shot" -format %c histogram:info:-)
count() { echo "$histogram" | grep -i "#$1\b" | head -n 1 | sed -E 's/^ *([0-9]+):.*/\1/'; }
failed=0
expect() {  # name, colour, least number of pixels
  local n
  n=$(count "$2")
  n=${n:-0}
  echo "$1 (#$2): $n pixels"
  [ "$n" -ge "$3" ] || { echo "  expected at least $3"; failed=1; }
}
screen=$((1024 * 768))
expect "background" C8C8C8 $((screen / 3))
expect "grid" A0A0A0 2000
expect "axes" 808080 1000
expect "band (layer 0)" 9F9FDF 1500
expect "stones (layer 1)" 9FDF9F 200
expect "profile curve (layer 2)" DFDF9F 100
expect "block (layer 3)" DF9F9F 100
[ "$failed" -eq 0 ] || { echo "the view does not show the sample ring"; exit 1; }
