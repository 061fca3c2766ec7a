#!/usr/bin/env bash
# The user at work in the views, each step judged from its screenshot: View > Four views puts four
# view areas (the background colour's regions) in the layout's places, the axis views with grid and
# layer colours, the 3-D view (top right) with layer colours and no grid; View > Fast Shading shades
# the active front view (bottom left) and leaves the others as they were; a wheel notch over the top
# view and a right drag upward over the right view with TAB held each change only that view, which
# still shows its grid, and the help box that TAB shows goes; the hotkeys W, A and W in the front view
# bring back the wire frame, turn Fast Shading on and off again, each changing that view alone.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_program

menu "&View" "Four views : Front/Right/Top/3D"
echo "View > Four views:"
wait_for 30 four judge_four || fail "View > Four views"

menu "&View" "F&ast Shading"
echo "View > Fast Shading:"
wait_for 30 shaded judge_shaded "$(shot four)" || fail "View > Fast Shading"

read -r x y <<<"$(view_point tl "$(shot four)" 0.5 0.5)"
xdotool mousemove "$x" "$y" sleep 0.3 click 4
echo "a wheel notch over the top view:"
wait_for 30 wheel judge_changed tl "$(shot shaded)" || fail "a wheel notch over the top view"

# A click on an empty place makes the right view the active one, which takes the keys.
read -r x y <<<"$(view_point br "$(shot four)" 0.1 0.9)"
click "$x" "$y"
echo "a click in the right view:"
wait_for 30 active judge_active br || fail "the right view did not become the active one"
read -r x y <<<"$(view_point br "$(shot four)" 0.5 0.6)"
drag 3 "$x" "$y" 0 -100 Tab
dragged() {
  judge_changed br "$(shot active)" "$1" || return 1
  # The help box that TAB shows goes with the drag's first picture.
  expect_few "help box after the drag" FFFFBB 100 "$1"
}
echo "TAB held, a right drag upward over the right view:"
wait_for 30 drag dragged || fail "TAB held, a right drag upward over the right view"

# The default hotkeys in the front view (bottom left), made active by a click on an empty place: it is
# still shaded from View > Fast Shading, so W first brings back the wire frame; then A turns Fast
# Shading on and W turns it off again, each key changing that view alone.
read -r x y <<<"$(view_point bl "$(shot four)" 0.1 0.9)"
click "$x" "$y"
echo "a click in the front view:"
wait_for 30 front judge_active bl || fail "the front view did not become the active one"
press w
echo "W in the front view: Normal wire frame:"
wait_for 30 front-wire judge_changed bl "$(shot front)" || fail "W in the front view"
press a
echo "A in the front view: Fast Shading:"
wait_for 30 front-a judge_shaded "$(shot front-wire)" || fail "A in the front view"
press w
echo "W again: the wire frame is back:"
wait_for 30 front-w judge_changed bl "$(shot front-a)" || fail "W again in the front view"
