#!/usr/bin/env bash
# The transform tools and the Edit commands on the sample ring, in its maximised front view: Pick >
# All shows the ring in the picked colour; Deform > Move and a drag to the right move it (the view
# changes); Shift+Right turns it a quarter turn (the view changes again); Edit > Hide takes it off the
# view; Ctrl+Z brings the picture from before Hide back; Deform > Transform opens its dialog and OK
# with the values it opens with moves the ring one unit to the right.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_program

settle start
VIEW=$(view_box "$(shot start)") || fail "no view area in the start picture"
read -r VW VH VX VY <<<"$(echo "$VIEW" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
echo "the view: $VIEW"

# changed BEFORE SHOT: at least 500 pixels of the view differ from BEFORE.
changed() {
  local n
  n=$(pixels_changed "$1" "$2" "$VIEW")
  echo "view: $n pixels changed"
  [ "${n:-0}" -ge 500 ]
}
# same BEFORE SHOT: the view is as in BEFORE (fewer than 20 pixels differ).
same() {
  local n
  n=$(pixels_changed "$1" "$2" "$VIEW")
  echo "view: $n pixels differ"
  [ "${n:-1000}" -lt 20 ]
}
# picked SHOT: the ring shows in the picked colour (white) and no more in the band's.
picked() {
  local white band
  white=$(colour_count FFFFFF "$1" "$VIEW")
  band=$(colour_count 9F9FDF "$1" "$VIEW")
  echo "picked colour (#FFFFFF): $white pixels, band colour (#9F9FDF): $band pixels in the view"
  [ "$white" -ge 500 ] && [ "$band" -lt 50 ]
}

menu "&Pick" "&All"
echo "Pick > All:"
wait_for 30 picked picked || fail "Pick > All"

menu "&Deform" "&Move"
settle move-before
cx=$((VX + VW / 2))
cy=$((VY + VH / 2))
drag 1 "$cx" "$cy" 80 0
echo "Deform > Move and a drag to the right:"
wait_for 30 moved changed "$(shot move-before)" || fail "Deform > Move: the drag"

focus_main
press shift+Right
echo "Shift+Right (Flip 90 Right):"
wait_for 30 flipped changed "$(shot moved)" || fail "Shift+Right"

menu "&Edit" "&Hide"
# Hidden, the ring's picked colour is gone from the view.
hidden() {
  local white
  white=$(colour_count FFFFFF "$1" "$VIEW")
  echo "picked colour (#FFFFFF): $white pixels in the view"
  [ "$white" -lt 50 ]
}
echo "Edit > Hide:"
wait_for 30 hidden hidden || fail "Edit > Hide"

focus_main
press ctrl+z
echo "Ctrl+Z after Hide:"
wait_for 30 unhidden same "$(shot flipped)" || fail "Ctrl+Z after Hide"

menu "&Deform" "&Transform"
wait_window "Transform" 30 || fail "Deform > Transform: no dialog"
snap transform-dialog
press Return
wait_window_gone "Transform" || fail "Deform > Transform: the dialog stays"
echo "Deform > Transform, OK:"
wait_for 30 transformed changed "$(shot unhidden)" || fail "Deform > Transform: OK"
