#!/usr/bin/env bash
# Cut & Paste on the sample ring, in its maximised front view: a click picks the band, Copy >
# Cut&Paste lifts it (the band leaves the view), and a drag drops a copy of it where the drag ends
# (the band's picked-colour pixels show again, of the band's size, about the drag's end).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_program

# The box of the picked colour in the view, as "W H CX CY" (its size and centre).
picked_box() {
  convert "$1" -crop "$VIEW" +repage -fill black +opaque "#FFFFFF" -format %@ info: |
    sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/' |
    awk -v vx="$VX" -v vy="$VY" '{ print $1, $2, vx + $3 + $1 / 2, vy + $4 + $2 / 2 }'
}

pick_band
read -r BW BH BX BY <<<"$(picked_box "$(shot picked)")"
echo "the picked band: ${BW} x ${BH} about ($BX, $BY)"

menu "&Copy" "Cut&&&Paste"
lifted() {
  local picked band
  picked=$(colour_count FFFFFF "$1" "$VIEW")
  band=$(colour_count 9F9FDF "$1" "$VIEW")
  echo "the view: $picked pixels in the picked colour, $band in the band's"
  [ "$picked" -lt 100 ] && [ "$band" -lt 100 ]
}
wait_for 30 lifted lifted || fail "Copy > Cut&Paste did not lift the band"

# A drag from the middle of the view to a place up and to the right of it.
sx=$((VX + VW / 2))
sy=$((VY + VH / 2))
dx=$((VW / 5))
dy=$((-VH / 6))
ex=$((sx + dx))
ey=$((sy + dy))
drag 1 "$sx" "$sy" "$dx" "$dy"
# A copy of the band's size, its centre moved by the drop's place from the band's, and the view
# changed at its pixels.
dropped() {
  local w h cx cy moved
  read -r w h cx cy <<<"$(picked_box "$1")"
  moved=$(pixels_changed "$(shot lifted)" "$1" "$VIEW")
  echo "the copy: ${w} x ${h} about ($cx, $cy); the drag ended at ($ex, $ey); $moved pixels of the view changed"
  [ "$(colour_count FFFFFF "$1" "$VIEW")" -ge 1500 ] || { echo "  too little in the picked colour"; return 1; }
  awk -v a="$w" -v b="$BW" 'BEGIN { exit !(a - b <= 6 && b - a <= 6) }' || { echo "  not the band's width"; return 1; }
  awk -v a="$h" -v b="$BH" 'BEGIN { exit !(a - b <= 6 && b - a <= 6) }' || { echo "  not the band's height"; return 1; }
  awk -v c="$cx" -v e="$ex" -v b="$BX" -v d="$dx" 'BEGIN { t = b + d - c; exit !(t <= 8 && t >= -8) }' ||
    { echo "  not moved by the drag across"; return 1; }
  [ "${moved:-0}" -ge 1500 ] || { echo "  too little of the view changed"; return 1; }
}
wait_for 30 dropped dropped || fail "the drag dropped no copy of the band where it ended"
