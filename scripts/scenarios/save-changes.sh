#!/usr/bin/env bash
# A deformation not yet committed is a change of the design: a copy of the sample ring, saved with
# File > Save, its band picked, Deform > Bend and a drag that bends it; File > Exit asks "Save
# changes?", Yes writes the design and the program ends. Started again on the file, the program
# shows the band bent as it was when the question came.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
mkdir -p "$WORK/design"
DESIGN="$WORK/design/ring.ozd"
cp "$SAMPLE_RING" "$DESIGN"
start_program "$DESIGN"

menu "&File" "&Save"
wait_until 30 "File > Save writes the design" test -e "$WORK/design/ring.bak" || fail "File > Save wrote nothing"
cp "$DESIGN" "$WORK/saved.ozd"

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
  expect_few "band in its layer colour" 9F9FDF 100 "$1" || return 1
  expect_colour "picked band" FFFFFF 1500 "$1"
}
wait_for 30 picked band_picked || fail "the click did not pick the band"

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

# Deform > Bend by keyboard: Bend has no mnemonic and the arrow keys pass over the menu's disabled
# items, so the count starts at "Flip &90", the submenu just above the deformations (its mnemonic
# opens it, Escape closes it again with it chosen); one Down from there is Bend.
focus_main || fail "the main window takes no keyboard focus"
press alt+d
wait_until 10 "the menu Deform opens" menus_open 1 || fail "the menu Deform did not open"
press 9
wait_until 10 "the submenu Flip 90 opens" menus_open 2 || fail "the submenu Flip 90 did not open"
press Escape
wait_until 10 "the submenu Flip 90 closes" eval '[ "$(open_menus)" -eq 1 ]' || fail "the submenu Flip 90 did not close"
press Down Return
wait_until 10 "the menus close" menus_closed || fail "Deform > Bend: the menus stay open"
# The drag: upward from below the middle of the view, to the right of the ring's axis.
drag 1 $((VX + VW * 3 / 5)) $((VY + VH * 4 / 5)) 0 $((-VH / 2))
echo "Deform > Bend and a drag upward:"
wait_for 30 bent new_outline "$(shot picked)" || fail "Deform > Bend: the band did not change its outline"

# File > Exit with the bend not yet committed: the question comes, and Yes saves.
menu "&File" "E&xit"
# The question's window takes the program's name and version as its title.
wait_window "^Orvanite [0-9.]*$" 30 || fail "File > Exit after the bend did not ask to save the changes"
snap question
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
press alt+y
wait_ended || fail "Yes to the question did not end the program"
cmp -s "$DESIGN" "$WORK/saved.ozd" && fail "Yes did not write the bent design"
echo "the design file was written again"

# Read back: the program started on the file shows the band as bent (and picked, as it was saved).
# The window may stand elsewhere at the second start, so each picture's own view area is compared.
start_program "$DESIGN"
convert "$(shot bent)" -crop "$VIEW" +repage "$WORK/bent-view.png"
same_design() {
  local box n
  box=$(view_box "$1") || { echo "no view area"; return 1; }
  convert "$1" -crop "$box" +repage "$WORK/read-view.png"
  n=$(compare -metric AE "$WORK/bent-view.png" "$WORK/read-view.png" null: 2>&1)
  echo "the view $box: $n pixels differ from the bent view $VIEW"
  [ "${n%% *}" -le 20 ] 2>/dev/null
}
wait_for 30 read-back same_design || fail "the design read back is not the bent one"
echo "the bent design was saved and reads back as shown"
