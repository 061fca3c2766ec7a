#!/usr/bin/env bash
# Curve input on the sample ring, in its maximised front view: Curve > Simple from the menu bar,
# three clicks in an empty part of the view and Space (Pick) leave a curve through the clicks (the
# pixels about them change); Curve > Circle and Enter in its dialog add a circle (the view changes
# again, about the design's origin).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_program

settle start
VIEW=$(view_box "$(shot start)") || fail "no view area in the start picture"
read -r VW VH VX VY <<<"$(echo "$VIEW" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
echo "the view: $VIEW"

# Three points in the view's upper left, clear of the ring in its middle.
x1=$((VX + VW * 12 / 100)); y1=$((VY + VH * 30 / 100))
x2=$((VX + VW * 20 / 100)); y2=$((VY + VH * 15 / 100))
x3=$((VX + VW * 28 / 100)); y3=$((VY + VH * 30 / 100))
AREA="$((x3 - x1 + 20))x$((y3 - y2 + 20))+$((x1 - 10))+$((y2 - 10))"

menu "C&urve" "&Simple"
click "$x1" "$y1"
click "$x2" "$y2"
click "$x3" "$y3"
press space
echo "Curve > Simple, three clicks and Space:"
wait_for 30 simple changed_in "$AREA" 40 "$(shot start)" || fail "Curve > Simple: no curve through the clicks"

menu "C&urve" "C&ircle"
wait_window "Circle" 30 || fail "Curve > Circle: no dialog"
settle circle-dialog
press Return
wait_window_gone "Circle" || fail "Curve > Circle: the dialog stays"
echo "Curve > Circle and Enter:"
wait_for 30 circle changed_in "$VIEW" 40 "$(shot simple)" || fail "Curve > Circle: no circle"
