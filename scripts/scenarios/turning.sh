#!/usr/bin/env bash
# A TAB drag turns a shaded and a rendered view of the sample ring, and the ring stays in the view:
# the maximised front view in Fast Shading, then in Rendering, each turned by a left drag with TAB
# held; after each drag the picture has changed and still shows the band shaded in its blues, or
# rendered in gold tones.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_program

settle wire >/dev/null || fail "the screen does not come to rest"
area=$(view_box "$(shot wire)") || fail "no view area: $area"
IFS='x+' read -r w h left top <<<"$area"
# The drag: from left of the ring's middle, to the right and down.
x=$((left + w * 3 / 10))
y=$((top + h * 4 / 10))

menu "&View" "F&ast Shading"
echo "View > Fast Shading:"
wait_for 60 shaded "$REGIONS" shades "$area" 30 1000 || fail "View > Fast Shading did not shade the ring"
before=$("$REGIONS" shades "$area" 0 0 "$(shot shaded)" | sed -E 's/.* in ([0-9]+) pixels/\1/')
drag 1 "$x" "$y" 150 80 Tab
turned_shaded() {
  local moved
  moved=$(pixels_changed "$(shot shaded)" "$1" "$area")
  echo "  $moved pixels changed"
  [ "$moved" -ge 2000 ] || { echo "  the view did not turn"; return 1; }
  "$REGIONS" shades "$area" 30 $((before / 2)) "$1"
}
echo "TAB held, a left drag over the shaded view:"
wait_for 60 shaded-turned turned_shaded || fail "the turned shaded view does not show the ring"

menu "&View" "Ren&dering"
gold() {
  local n
  n=$(gold_tones "$area" "$1")
  echo "  $n pixels of gold tones"
  [ "$n" -ge "$2" ] || { echo "  expected at least $2"; return 1; }
}
rendered() {
  pixels_changed_from "$(shot shaded-turned)" "$1" 1000 || return 1
  gold "$1" 8000
}
pixels_changed_from() {  # BEFORE AFTER LEAST
  local moved
  moved=$(pixels_changed "$1" "$2" "$area")
  echo "  $moved pixels changed"
  [ "$moved" -ge "$3" ] || { echo "  expected at least $3"; return 1; }
}
echo "View > Rendering:"
wait_for 60 rendered rendered || fail "View > Rendering did not render the ring"
before=$(gold_tones "$area" "$(shot rendered)")
drag 1 "$x" "$y" -150 -80 Tab
turned_rendered() {
  pixels_changed_from "$(shot rendered)" "$1" 2000 || { echo "  the view did not turn"; return 1; }
  gold "$1" $((before / 2))
}
echo "TAB held, a left drag over the rendered view:"
wait_for 60 rendered-turned turned_rendered || fail "the turned rendered view does not show the ring"
