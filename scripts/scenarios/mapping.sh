#!/usr/bin/env bash
# Project Map in the running program, on a design of a band sloping up to the right with three small
# curves above it (tests/tools/mapping/data/projmap.ozd), in its maximised front view: a rubber band
# about the curves picks them (they turn white), Deform > ProjMap opens "Project Mapping", "Just
# touch" and OK start the pick of the target, and a click on the band drops the curves onto it: the
# white pixels now lie along the band, none is left where the curves were.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
mkdir -p "$WORK/design"
cp "$REPO_DIR/tests/tools/mapping/data/projmap.ozd" "$WORK/design/projmap.ozd"
start_program "$WORK/design/projmap.ozd"

settle start
VIEW=$(view_box "$(shot start)") || fail "no view area in the start picture"
echo "the view: $VIEW"
CURVES=$(convert "$(shot start)" -crop "$VIEW" +repage -fill black +opaque "#9FDF9F" -format %@ info:)
BAND=$(convert "$(shot start)" -crop "$VIEW" +repage -fill black +opaque "#9F9FDF" -format %@ info:)
echo "the curves: $CURVES; the band: $BAND (in the view)"
read -r _ _ VX VY <<<"$(echo "$VIEW" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
read -r CW CH CX CY <<<"$(echo "$CURVES" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
read -r BW BH _ BY <<<"$(echo "$BAND" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
if [ "${CW:-0}" -le 20 ] || [ "${BW:-0}" -le 50 ]; then fail "the curves or the band do not show"; fi
[ $((CY + CH)) -lt "$BY" ] || fail "the curves do not stand above the band"

# A rubber band about the curves, clear of the band.
x0=$((VX + CX - 8)) y0=$((VY + CY - 8))
drag 1 "$x0" "$y0" $((CW + 16)) $((CH + 16))
picked() { expect_colour "picked curves (white)" FFFFFF $((CW / 2)) "$1"; }
echo "a rubber band about the curves:"
wait_for 30 picked picked || fail "the rubber band did not pick the curves"

menu "&Deform" "&ProjMap"
wait_window "Project Mapping" 30 || fail "Deform > ProjMap opened no dialog"
# The dialog opens on "Top"; back by Shift+TAB past Cancel, OK and "Keep surface sections" to "Just
# touch", Space chooses it, Enter is OK.
press shift+Tab shift+Tab shift+Tab shift+Tab space
settle touch
press Return
wait_window_gone "Project Mapping" || fail "the dialog did not close"

# A click on the band's right end, away from the curves: the pixel of the band's colour furthest right.
bx=$(/usr/bin/python3 - "$(shot picked)" "$VIEW" <<'PY'
import subprocess, sys
import numpy as np
path, box = sys.argv[1], sys.argv[2]
w, h = (int(v) for v in subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True).stdout.split())
img = np.frombuffer(subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout, dtype=np.uint8).reshape(h, w, 3)
size, x0, y0 = box.split("+", 1)[0], *map(int, box.split("+")[1:])
vw, vh = map(int, size.split("x"))
band = np.all(img == (0x9F, 0x9F, 0xDF), axis=2)
band[:, :x0] = False; band[:, x0 + vw:] = False; band[:y0, :] = False; band[y0 + vh:, :] = False
ys, xs = np.nonzero(band)
if len(xs) == 0:
    sys.exit(1)
k = np.argsort(xs)[-len(xs) // 20 - 1]
print(int(xs[k]), int(ys[k]))
PY
) || fail "no band pixel to click"
read -r px py <<<"$bx"
echo "a click on the band at ($px, $py)"
click "$px" "$py"

# The curves lie on the band: the white pixels stand within the band's rows, and the curves' old
# place has changed.
on_band() {
  local white ww wh wy changed
  white=$(convert "$1" -crop "$VIEW" +repage -fill black +opaque "#FFFFFF" -format %@ info:)
  read -r ww wh _ wy <<<"$(echo "$white" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
  changed=$(pixels_changed "$(shot picked)" "$1" "${CW}x${CH}+$((VX + CX))+$((VY + CY))")
  echo "white pixels: $white (band $BAND); $changed pixels changed where the curves were"
  [ "${ww:-0}" -gt 20 ] || return 1
  [ "${wy:-0}" -ge $((BY - 6)) ] && [ $((wy + wh)) -le $((BY + BH + 6)) ] || return 1
  [ "${changed:-0}" -gt $((CW / 2)) ]
}
wait_for 30 mapped on_band || fail "the curves did not drop onto the band"
echo "the curves lie on the band"
