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

# changed_in AREA LEAST BEFORE SHOT: at least LEAST pixels of AREA differ between BEFORE and SHOT.
changed_in() {
  local n
  n=$(pixels_changed "$3" "$4" "$1")
  echo "  $n pixels changed in $1"
  [ "${n:-0}" -ge "$2" ]
}

# The profile: the yellow pixels of the view; a click on the first of them on the row through their
# middle.
PROFILE=$(convert "$(shot start)" -crop "$VIEW" +repage -fill black +opaque "#DFDF9F" -format %@ info:)
echo "the profile: $PROFILE (in the view)"
read -r _ _ VX VY <<<"$(echo "$VIEW" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
read -r PW PH PX PY <<<"$(echo "$PROFILE" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
{ [ "${PW:-0}" -ge 10 ] && [ "${PH:-0}" -ge 10 ]; } || fail "the profile curve does not show"
row=$((VY + PY + PH / 2))
px=$(/usr/bin/python3 - "$(shot start)" "$((VX + PX))" "$row" "$PW" <<'PY'
import subprocess, sys
path, x0, row, width = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
line = subprocess.run(["convert", path, "-crop", f"{width + 1}x1+{x0}+{row}", "+repage", "txt:-"],
                      capture_output=True, text=True, check=True).stdout
for entry in line.splitlines()[1:]:
    where, _, rest = entry.partition(":")
    if "#DFDF9F" in rest.upper():
        print(x0 + int(where.split(",")[0]))
        break
else:
    sys.exit(1)
PY
) || fail "no profile pixel on its middle row"
echo "a click on the profile at ($px, $row)"
click "$px" "$row"
profile_picked() { expect_colour "the picked profile (white)" FFFFFF $((PH / 2)) "$1"; }
wait_for 30 profile-picked profile_picked || fail "the click did not pick the profile"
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
