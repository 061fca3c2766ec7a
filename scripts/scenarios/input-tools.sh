#!/usr/bin/env bash
# The input tools on the sample ring, in its maximised front view: View > Zoom View > Box and a drag
# about one stone zoom onto it (the stones' colour covers more pixels); View > Zoom View > All shows
# the whole ring again (the band's pixels inside the view, clear of its edges); Misc > T-Line and a
# drag upward lay a line of the current layer's colour across the view; Misc > Measure distance, a
# click and a drag change what the status bar shows.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_program

settle start
VIEW=$(view_box "$(shot start)") || fail "no view area in the start picture"
read -r VW VH VX VY <<<"$(echo "$VIEW" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
echo "the view: $VIEW"

# stone_centre SHOT: "X Y", the middle of the stone pixels near the first one of the view (in scan
# order), a stone's own middle.
stone_centre() {
  /usr/bin/python3 - "$1" "$VIEW" <<'PY'
import subprocess, sys
import numpy as np
path, box = sys.argv[1], sys.argv[2]
w, h = (int(v) for v in subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True).stdout.split())
img = np.frombuffer(subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout, dtype=np.uint8).reshape(h, w, 3)
size, x0, y0 = box.split("+", 1)[0], *map(int, box.split("+")[1:])
vw, vh = map(int, size.split("x"))
stones = np.all(img == (0x9F, 0xDF, 0x9F), axis=2)
stones[:, :x0] = False; stones[:, x0 + vw:] = False; stones[:y0, :] = False; stones[y0 + vh:, :] = False
ys, xs = np.nonzero(stones)
if len(xs) == 0:
    sys.exit(1)
near = (np.abs(xs - xs[0]) < 25) & (np.abs(ys - ys[0]) < 25)
print(int(xs[near].mean()), int(ys[near].mean()))
PY
}

stones_before=$(colour_count 9FDF9F "$(shot start)" "$VIEW")
centre=$(stone_centre "$(shot start)") || fail "no stone in the view"
read -r sx sy <<<"$centre"
echo "stones: $stones_before pixels; one stone about ($sx, $sy)"

menu "&View" "Zoom View" "Box"
drag 1 "$sx" "$sy" 30 20
# Zoomed onto the stone, the stones' wire frames cover several times the pixels they did.
zoomed() { expect_colour "stones after the zoom box" 9FDF9F $((stones_before * 3)) "$1"; }
echo "View > Zoom View > Box and a drag about one stone:"
wait_for 30 zoom-box zoomed || fail "View > Zoom View > Box"

menu "&View" "Zoom View" "All"
# The band's pixels all lie inside the view, none within MARGIN pixels of its edges.
whole_ring() {
  local box bw bh bx by margin=10
  box=$(convert "$1" -crop "$VIEW" +repage -fill black +opaque "#9F9FDF" -format %@ info:)
  echo "the band's pixels: $box in the view's $VIEW"
  read -r bw bh bx by <<<"$(echo "$box" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
  if [ "${bw:-0}" -lt 100 ] || [ "${bh:-0}" -lt 100 ]; then
    echo "  no whole band"
    return 1
  fi
  if [ "$bx" -lt "$margin" ] || [ "$by" -lt "$margin" ] || [ $((bx + bw)) -gt $((VW - margin)) ] ||
    [ $((by + bh)) -gt $((VH - margin)) ]; then
    echo "  the band reaches the view's edges"
    return 1
  fi
}
echo "View > Zoom View > All:"
wait_for 30 zoom-all whole_ring || fail "View > Zoom View > All"

# across_row BEFORE SHOT: some row of the view is at least 95 % of the colour COLOUR in SHOT and was
# under half of it in BEFORE (a line across the whole view, new).
across_row() {
  /usr/bin/python3 - "$1" "$2" "$VIEW" "$COLOUR" <<'PY'
import subprocess, sys
import numpy as np
def load(path):
    w, h = (int(v) for v in subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True).stdout.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, dtype=np.uint8).reshape(h, w, 3)
before, after, box, colour = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
size, x0, y0 = box.split("+", 1)[0], *map(int, box.split("+")[1:])
vw, vh = map(int, size.split("x"))
rgb = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
def rows(path):
    img = load(path)[y0:y0 + vh, x0:x0 + vw]
    return np.all(img == rgb, axis=2).mean(axis=1)
b, a = rows(before), rows(after)
new = [y for y in range(vh) if a[y] >= 0.95 and b[y] < 0.5]
print(f"rows across the view in #{colour}: {len(new)} new (best {a.max():.2f} of the width)")
sys.exit(0 if new else 1)
PY
}

# A drag upward in an empty part of the front view: a T-line of the current layer (0, the band's
# colour) across the view.
COLOUR=9F9FDF
menu "&Misc" "T&-Line"
settle tline-before
tx=$((VX + VW / 10))
ty=$((VY + VH * 85 / 100))
drag 1 "$tx" "$ty" 0 -60
echo "Misc > T-Line and a drag upward in the front view:"
wait_for 30 tline across_row "$(shot tline-before)" || fail "Misc > T-Line"

# The status bar: the rows under the view.
STATUS="${SCREEN_W}x$((SCREEN_H - VY - VH - 1))+0+$((VY + VH + 1))"
status_changed() {
  local n
  n=$(pixels_changed "$1" "$2" "$STATUS")
  echo "status bar: $n pixels changed"
  [ "${n:-0}" -ge 30 ]
}
menu "&Misc" "&Measure distance"
settle measure
mx=$((VX + VW / 4))
my=$((VY + VH / 2))
click "$mx" "$my"
echo "Misc > Measure distance and a click:"
wait_for 30 measure-click status_changed "$(shot measure)" || fail "Misc > Measure distance: the click"
drag 1 "$mx" "$my" 80 -40
echo "and a drag:"
wait_for 30 measure-drag status_changed "$(shot measure-click)" || fail "Misc > Measure distance: the drag"
