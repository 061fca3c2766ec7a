#!/usr/bin/env bash
# A pipe along the sample ring's profile, in its maximised front view: a click on the profile curve
# (the rounded one in its yellow layer colour) picks it, Surface > Pipe and the Circular section button
# of the Pipe Surface dialog: a tube of diameter 2 appears along the profile (the profile itself goes).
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

menu "&Surface" "&Pipe"
wait_window "Pipe Surface" 30 || fail "Surface > Pipe: no dialog"
settle pipe-dialog
# The keyboard starts on One section; two Tabs on is Circular section, which Space presses.
press Tab Tab space
wait_window_gone "Pipe Surface" || fail "the Pipe Surface dialog stays"
# Along the profile: its box widened by a fifth of its size each way.
AROUND="$((PW * 7 / 5))x$((PH * 7 / 5))+$((VX + PX - PW / 5))+$((VY + PY - PH / 5))"
echo "Surface > Pipe, Circular section:"
wait_for 30 pipe changed_in "$AROUND" 200 "$(shot profile-picked)" || fail "Pipe: no tube along the profile"
