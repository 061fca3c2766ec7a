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

pick_profile "$(shot start)"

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
