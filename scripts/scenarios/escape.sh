#!/usr/bin/env bash
# Escape takes a running drag back: on the sample ring, in its maximised front view, the band picked,
# Deform > Bend and a drag upward held down: the band shows bent; Escape with the button still down
# puts it back as it was at the press, and the release that follows changes nothing. Bend stays: a
# drag after it bends the band as ever.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_program

pick_band
deform_menu 1 Bend
# The drag: upward from below the middle of the view, to the right of the ring's axis, held down.
x=$((VX + VW * 3 / 5))
y=$((VY + VH * 4 / 5))
steps=()
for i in 1 2 3 4 5; do steps+=(mousemove "$x" $((y - VH * i / 10)) sleep 0.1); done
xdotool mousemove "$x" "$y" sleep 0.2 mousedown 1 sleep 0.2 "${steps[@]}"
echo "Deform > Bend and a drag upward, the button held:"
wait_for 30 bent judge_new_outline "$(shot picked)" || { xdotool mouseup 1; fail "the drag did not bend the band"; }

press Escape
echo "Escape with the button down:"
wait_for 30 taken-back judge_same_view "$(shot picked)" || { xdotool mouseup 1; fail "Escape did not put the band back"; }
xdotool mousemove "$x" $((y - VH * 3 / 5)) sleep 0.2 mouseup 1
settle released
echo "the release after Escape:"
judge_same_view "$(shot picked)" "$(shot released)" || fail "the release after Escape changed the band"

# Bend is still the tool: the next drag bends the band.
drag 1 "$x" "$y" 0 $((-VH / 2))
echo "a drag after Escape:"
wait_for 30 bent-again judge_new_outline "$(shot picked)" || fail "Bend did not take the drag after Escape"
echo "Escape took the drag back and Bend stayed"
