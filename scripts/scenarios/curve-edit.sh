#!/usr/bin/env bash
# Text to letter blocks on the sample ring, in its maximised front view: Misc > Text, "AB" and OK,
# Enter in the font dialog, thickness 1 and OK in the Block dialog: the two letters' blocks appear
# (the view changes about the design's origin, where the text starts).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_program

settle start
VIEW=$(view_box "$(shot start)") || fail "no view area in the start picture"
echo "the view: $VIEW"

# changed_in AREA LEAST BEFORE SHOT: at least LEAST pixels of AREA differ between BEFORE and SHOT.
changed_in() {
  local n
  n=$(pixels_changed "$3" "$4" "$1")
  echo "  $n pixels changed in $1"
  [ "${n:-0}" -ge "$2" ]
}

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
wait_for 30 blocks changed_in "$VIEW" 40 "$(shot start)" || fail "Misc > Text: no letter blocks"
