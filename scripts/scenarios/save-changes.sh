#!/usr/bin/env bash
# A deformation not yet committed is a change of the design: a copy of the sample ring, its band
# picked, saved with File > Save, then Deform > Bend and a drag that bends it; File > Exit asks "Save
# changes?", Yes writes the design and the program ends. Started again on the file, the program
# shows the band bent as it was when the question came.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
mkdir -p "$WORK/design"
DESIGN="$WORK/design/ring.ozd"
cp "$SAMPLE_RING" "$DESIGN"
start_program "$DESIGN"

# The band picked first (a pick is a change of the design too), then the design saved.
pick_band
menu "&File" "&Save"
wait_until 30 "File > Save writes the design" test -e "$WORK/design/ring.bak" || fail "File > Save wrote nothing"
cp "$DESIGN" "$WORK/saved.ozd"

deform_menu 1 Bend
# The drag: upward from below the middle of the view, to the right of the ring's axis.
drag 1 $((VX + VW * 3 / 5)) $((VY + VH * 4 / 5)) 0 $((-VH / 2))
echo "Deform > Bend and a drag upward:"
wait_for 30 bent judge_new_outline "$(shot picked)" || fail "Deform > Bend: the band did not change its outline"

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
