#!/usr/bin/env bash
# A deformation on the sample ring, in its maximised front view: a click picks the band, Deform >
# Taper and a drag upward taper it (the band's picked-colour pixels take another outline); Ctrl+Z
# shows the picture before the drag again and Ctrl+Y the tapered one; Space (Pick) makes the taper
# one step of the design, which Ctrl+Z then takes back to the picture before the drag.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_program

settle start
VIEW=$(view_box "$(shot start)") || fail "no view area in the start picture"
read -r VW VH VX VY <<<"$(echo "$VIEW" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
echo "the view: $VIEW"

# A click on the band: the first band pixel on the row through the middle of the view.
row=$((VY + VH / 2))
x=$(convert "$(shot start)" -crop "${SCREEN_W}x1+0+$row" txt:- | grep -i '#9F9FDF' | head -n 1 | sed -E 's/^([0-9]+),.*/\1/')
[ -n "$x" ] || fail "no band pixel on row $row"
click "$x" "$row"
band_picked() {
  echo "clicked the band at ($x, $row): #$(pixel_at "$x" "$row" "$1") now"
  expect_few "band in its layer colour" 9F9FDF 100 "$1" || return 1
  expect_colour "picked band" FFFFFF 1500 "$1"
}
wait_for 30 picked band_picked || fail "the click did not pick the band"

# The view as it was in BEFORE, to within a few pixels.
same_view() {
  local n
  n=$(pixels_changed "$1" "$2" "$VIEW")
  echo "the view: $n pixels differ from $(basename "$1")"
  [ "${n:-999999}" -le 20 ]
}
# The picked band drawn with another outline than in BEFORE, and still as much of it.
new_outline() {
  local before after moved
  before=$(convert "$1" -crop "$VIEW" +repage -fill black +opaque "#FFFFFF" -format %@ info:)
  after=$(convert "$2" -crop "$VIEW" +repage -fill black +opaque "#FFFFFF" -format %@ info:)
  moved=$(pixels_changed "$1" "$2" "$VIEW")
  echo "picked pixels' box: $before before, $after now; $moved pixels of the view changed"
  [ "$(colour_count FFFFFF "$2" "$VIEW")" -ge 1500 ] || { echo "  too little of the band in the picked colour"; return 1; }
  [ "$before" != "$after" ] || { echo "  the band's outline is the same"; return 1; }
  [ "${moved:-0}" -ge 500 ] || { echo "  too little of the view changed"; return 1; }
}

# Deform > Taper by keyboard. Taper has no mnemonic, and the arrow keys pass over the menu's
# disabled items, so counting Down from the menu's first item lands wherever the enabled items are:
# the count starts at "Flip &90" instead, the submenu just above the deformations (its mnemonic opens
# it, Escape closes it again with it chosen), and three Down from there are Bend, Bend (Two sides),
# Taper.
deform_taper() {
  focus_main || fail "the main window takes no keyboard focus"
  press alt+d
  wait_until 10 "the menu Deform opens" menus_open 1 || fail "the menu Deform did not open"
  press 9
  wait_until 10 "the submenu Flip 90 opens" menus_open 2 || fail "the submenu Flip 90 did not open"
  press Escape
  wait_until 10 "the submenu Flip 90 closes" menus_open_exactly 1 || fail "the submenu Flip 90 did not close"
  press Down Down Down Return
  wait_until 10 "the menus close" menus_closed || fail "Deform > Taper: the menus stay open"
}
menus_open_exactly() { [ "$(open_menus)" -eq "$1" ]; }
deform_taper
# The drag: upward from below the middle of the view, to the right of the ring's axis.
dx=$((VX + VW * 3 / 5))
dy=$((VY + VH * 4 / 5))
drag 1 "$dx" "$dy" 0 $((-VH / 2))
echo "Deform > Taper and a drag upward:"
wait_for 30 tapered new_outline "$(shot picked)" || fail "Deform > Taper: the band did not change its outline"

press ctrl+z
echo "Ctrl+Z during Taper:"
wait_for 30 undone same_view "$(shot picked)" || fail "Ctrl+Z did not give the picture before the drag"

press ctrl+y
echo "Ctrl+Y:"
wait_for 30 redone same_view "$(shot tapered)" || fail "Ctrl+Y did not give the tapered picture"

press space
settle pick-again
same_view "$(shot tapered)" "$(shot pick-again)" || fail "Space (Pick) changed the tapered picture"
press ctrl+z
echo "Space, then Ctrl+Z:"
wait_for 30 model-undo same_view "$(shot picked)" || fail "Ctrl+Z after Pick did not take the taper back"
