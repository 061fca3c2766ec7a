#!/usr/bin/env bash
# Surfaces on the sample ring, in its maximised front view: Surface > Cylinder adds the unit cylinder
# about the origin, inside the ring, drawn in the picked colour (white). Then a click on the profile
# curve (the rounded one in its yellow layer colour) picks it too, Surface > Vertical Revolve and Enter in
# the Revolve dialog: the profile turned about the vertical axis makes a band, which shows also to the
# left of the ring, where the view was empty.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_program

settle start
VIEW=$(view_box "$(shot start)") || fail "no view area in the start picture"
echo "the view: $VIEW"
read -r _ _ VX VY <<<"$(echo "$VIEW" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"

# box_of RRGGBB SHOT: the box of that colour's pixels in the view, as "W H X Y" within the view.
box_of() {
  convert "$2" -crop "$VIEW" +repage -fill black +opaque "#$1" -format %@ info: |
    sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/'
}

# The ring: the band's box in the view. The cylinder stands inside it, about the view's origin.
read -r BW BH BX BY <<<"$(box_of 9F9FDF "$(shot start)")"
{ [ "${BW:-0}" -ge 20 ] && [ "${BH:-0}" -ge 20 ]; } || fail "the band does not show"
echo "the band: ${BW}x${BH}+${BX}+${BY} (in the view)"
INSIDE="$((BW / 2))x$((BH / 2))+$((VX + BX + BW / 4))+$((VY + BY + BH / 4))"
WHITE_BEFORE=$(colour_count FFFFFF "$(shot start)" "$VIEW")
cylinder_added() {
  changed_in "$INSIDE" 40 "$(shot start)" "$1" || return 1
  local white
  white=$(colour_count FFFFFF "$1" "$INSIDE")
  echo "  $white picked (white) pixels inside the ring"
  [ "${white:-0}" -ge 40 ]
}
menu "&Surface" "C&ylinder"
wait_for 30 cylinder cylinder_added || fail "Surface > Cylinder: no cylinder inside the ring"
echo "white pixels in the view before the cylinder: $WHITE_BEFORE"

# A click on the profile: the first of its pixels on the row through its middle.
pick_profile "$(shot cylinder)"

menu "&Surface" "&Vertical Revolve"
wait_window "Revolve" 30 || fail "Surface > Vertical Revolve: no Revolve dialog"
settle revolve-dialog
press Return
wait_window_gone "Revolve" || fail "the Revolve dialog stays"
# Left of the ring, over the ring's height: empty in the picture before, the band's edge after.
LEFT="$((BX > 4 ? BX - 2 : 2))x${BH}+${VX}+$((VY + BY))"
band_added() {
  changed_in "$VIEW" 200 "$(shot profile-picked)" "$1" || return 1
  changed_in "$LEFT" 20 "$(shot profile-picked)" "$1"
}
echo "Surface > Vertical Revolve and Enter:"
wait_for 30 revolved band_added || fail "Vertical Revolve: no revolved band"
