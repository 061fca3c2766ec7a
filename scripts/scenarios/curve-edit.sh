#!/usr/bin/env bash
# Offset on the sample ring, in its maximised front view: a click on the profile curve (the rounded
# one in its yellow layer colour) picks it, Curve > Offset Curve and Enter in the Offset dialog: the
# offset curves appear beside the profile.
# Then text to letter blocks on the sample ring, in its maximised front view: Misc > Text, "AB" and OK,
# Enter in the font dialog, thickness 1 and OK in the Block dialog: the two letters' blocks appear
# (the view changes about the design's origin, where the text starts).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_program

settle start
VIEW=$(view_box "$(shot start)") || fail "no view area in the start picture"
echo "the view: $VIEW"

pick_profile "$(shot start)"
menu "C&urve" "Offset Curve"
wait_window "Offset" 30 || fail "Curve > Offset Curve: no dialog"
settle offset-dialog
press Return
wait_window_gone "Offset" || fail "the Offset dialog stays"
# Beside the profile: its box widened by a third of its size each way, the profile's own pixels
# left out by comparing with the picture of it picked.
AROUND="$((PW * 5 / 3))x$((PH * 5 / 3))+$((VX + PX - PW / 3))+$((VY + PY - PH / 3))"
echo "Curve > Offset Curve and Enter:"
wait_for 30 offset changed_in "$AROUND" 40 "$(shot profile-picked)" || fail "Offset: no curves beside the profile"

menu "&Misc" "&Text"
wait_window "Text" 30 || fail "Misc > Text: no dialog"
type_text "AB"
settle text-dialog
press Return
wait_window "Select Font" 30 || fail "Misc > Text: no font dialog"
settle font-dialog
press Return
wait_window_gone "Select Font" || fail "the font dialog stays"
wait_window "Create Block from curves" 30 || fail "Misc > Text: no Block dialog"
press Tab Tab Tab Tab Tab Tab Tab  # past the two groups of three radios and the radius
type_text "1"
settle block-dialog
press Return
wait_window_gone "Create Block from curves" || fail "the Block dialog stays"
echo "Misc > Text, AB, a font and a thickness of 1:"
wait_for 30 blocks changed_in "$VIEW" 40 "$(shot offset)" || fail "Misc > Text: no letter blocks"
