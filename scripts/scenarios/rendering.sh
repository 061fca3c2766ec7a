#!/usr/bin/env bash
# View > Shading in color, then View > Rendering of the sample ring in the maximised front view: the
# band of gold shows in gold tones where its wire frame was, and the picture is no longer the wire
# frame (nor the one of Shading in color).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_program

settle wire >/dev/null || fail "the screen does not come to rest"
area=$(view_box "$(shot wire)") || fail "no view area: $area"
band=$(colour_box 9F9FDF "$(shot wire)")
n=$(gold_tones "$area" "$(shot wire)")
echo "wire frame: view area $area, band within $band, $n pixels of gold tones"
[ "$n" -lt 100 ] || fail "the wire frame shows gold tones"

menu "&View" "&Shading in color"
coloured() {
  local moved
  moved=$(pixels_changed "$(shot wire)" "$1" "$area")
  echo "View > Shading in color: $moved pixels changed"
  [ "$moved" -ge 10000 ] || { echo "  the picture is still the wire frame"; return 1; }
}
wait_for 60 coloured coloured || fail "View > Shading in color"

menu "&View" "Ren&dering"
rendered() {
  local gold wire moved shading
  gold=$(gold_tones "$band" "$1")
  wire=$(colour_count 9F9FDF "$1")
  moved=$(pixels_changed "$(shot wire)" "$1" "$area")
  shading=$(pixels_changed "$(shot coloured)" "$1" "$area")
  echo "View > Rendering: $gold pixels of gold tones on the band, $wire in its wire colour, $moved pixels changed" \
    "($shading from Shading in color)"
  [ "$gold" -ge 8000 ] || { echo "  the band is not drawn in gold tones"; return 1; }
  [ "$wire" -lt 100 ] || { echo "  the band is still a wire frame"; return 1; }
  [ "$moved" -ge 10000 ] || { echo "  the picture is still the wire frame"; return 1; }
  [ "$shading" -ge 1000 ] || { echo "  the picture is still the one of Shading in color"; return 1; }
}
wait_for 60 rendered rendered || fail "View > Rendering"
