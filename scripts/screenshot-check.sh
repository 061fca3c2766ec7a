#!/usr/bin/env bash
# Starts the program on the sample ring under a private Xvfb display, takes a screenshot of the screen
# and checks what a user would see: a real window (menus, toolbar, view and status bar give many
# colours) whose maximised front view shows the background, the grid, the axes and the ring in its
# layers' colours. Then it clicks on the band as a user would (xdotool) and checks that the band is
# now drawn in the picked colour and the status bar changed.
# Usage: scripts/screenshot-check.sh PROGRAM OUTPUT.png (the picture after the click: OUTPUT-picked.png)
set -uo pipefail
program=$1
shot=$2
design="$(cd "$(dirname "$0")/.." && pwd)/data/samples/ring.ozd"
command -v Xvfb >/dev/null && command -v import >/dev/null || { echo "no Xvfb or ImageMagick"; exit 1; }
command -v xdotool >/dev/null || { echo "no xdotool"; exit 1; }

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

# A click on the band: the first band pixel on the row through the middle of the screen.
row=384
x=$(convert "$shot" -crop "1024x1+0+$row" txt:- | grep -i '#9F9FDF' | head -n 1 | sed -E 's/^([0-9]+),.*/\1/')
[ -n "$x" ] || { echo "no band pixel on row $row"; exit 1; }
picked_shot="${shot%.png}-picked.png"
DISPLAY=$display xdotool mousemove "$x" "$row" click 1
sleep 1
import -display "$display" -window root "$picked_shot" || exit 1
pixel() { convert "$1" -crop "1x1+$2+$3" -format '%[hex:p{0,0}]' info:; }
before=$(pixel "$shot" "$x" "$row")
after=$(pixel "$picked_shot" "$x" "$row")
echo "clicked the band at ($x, $row): #$before before, #$after after"
[ "${after^^}" = "FFFFFF" ] || { echo "  the clicked object is not drawn in the picked colour"; exit 1; }
histogram=$(convert "$picked_shot" -format %c histogram:info:-)
band_left=$(count 9F9FDF)
band_left=${band_left:-0}
echo "band in its layer colour after the click (#9F9FDF): $band_left pixels"
[ "$band_left" -lt 100 ] || { echo "  the band still shows its layer colour ($band_left pixels)"; exit 1; }
expect "picked objects" FFFFFF 1500
# The status bar (the bottom rows) shows the count now.
status_before=$(convert "$shot" -crop 300x20+0+748 -format '%#' info:)
status_after=$(convert "$picked_shot" -crop 300x20+0+748 -format '%#' info:)
[ "$status_before" != "$status_after" ] || { echo "  the status bar did not change"; exit 1; }
[ "$failed" -eq 0 ] || exit 1
echo "the click picked the band"
