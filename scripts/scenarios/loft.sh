#!/usr/bin/env bash
# Surface > Loft in the running program, on a design of two straight 6-point curves one above the
# other (tests/tools/sweeps/data/loft.ozd), in its maximised front view: Surface > Loft opens "Loft
# Surface", a click on each curve while it stays open adds the two sections (its caption counts
# them, the preview shows in blue), and Escape in it closes it: the loft, picked (white), now spans
# the space between the curves, which were removed with it.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
mkdir -p "$WORK/design"
cp "$REPO_DIR/tests/tools/sweeps/data/loft.ozd" "$WORK/design/loft.ozd"
start_program "$WORK/design/loft.ozd"

settle start
VIEW=$(view_box "$(shot start)") || fail "no view area in the start picture"
read -r _ _ VX VY <<<"$(echo "$VIEW" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
CURVES=$(convert "$(shot start)" -crop "$VIEW" +repage -fill black +opaque "#9FDF9F" -format %@ info:)
read -r CW CH CX CY <<<"$(echo "$CURVES" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
echo "the view: $VIEW; the curves: $CURVES (in the view)"
if [ "${CW:-0}" -le 50 ] || [ "${CH:-0}" -le 30 ]; then fail "the two curves do not show"; fi
# The band between the curves, a few pixels clear of each.
BETWEEN="${CW}x$((CH - 12))+$((VX + CX))+$((VY + CY + 6))"

menu "&Surface" "&Loft"
wait_window "Loft Surface" 30 || fail "Surface > Loft opened no window"
# Out of the way of the curves: the window to the screen's lower right corner.
xdotool windowmove "$WINDOW" $((SCREEN_W - WIDTH - 4)) $((SCREEN_H - HEIGHT - 4))
settle opened

# A click on the upper curve at a third of its length, one on the lower at two thirds; the caption
# counts the sections (xdotool takes the name as a pattern, so its brackets are escaped).
click $((VX + CX + CW / 3)) $((VY + CY))
wait_window "Loft Surface \\(1\\)" 30 || fail "the click on the upper curve added no section"
click $((VX + CX + 2 * CW / 3)) $((VY + CY + CH - 1))
wait_window "Loft Surface \\(2\\)" 30 || fail "the click on the lower curve added no section"
preview() { expect_colour "the loft's preview (blue)" 0000FF $((CH / 2)) "$1"; }
wait_for 30 picked preview || fail "no preview of the loft"

# Escape in the window closes it: the loft is made.
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
press Escape
wait_window_gone "Loft Surface" || fail "the loft's window stays"

lofted() {
  local white changed green
  white=$(colour_count FFFFFF "$1" "$BETWEEN")
  changed=$(pixels_changed "$(shot picked)" "$1" "$BETWEEN")
  green=$(colour_count 9FDF9F "$1" "$VIEW")
  echo "between the curves: $white white pixels, $changed changed; $green pixels of the curves' colour left"
  [ "${white:-0}" -ge $((CH * 2)) ] && [ "${changed:-0}" -ge $((CH * 2)) ] && [ "${green:-0}" -lt $((CW / 4)) ]
}
wait_for 30 lofted lofted || fail "no loft between the curves"
echo "the loft spans the curves"
