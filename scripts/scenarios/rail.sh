#!/usr/bin/env bash
# A rail from a curve that lies on a surface: on a new design, Curve > Circle and Enter, Surface >
# Cylinder (the circle lies on its face in the front view) and View > Zoom View > All; Surface > Rail
# with 1 Rail Vertical and a Single section; a click on the circle where it lies over the cylinder
# takes it as the rail (drawn in red) and asks for the section; a click on it again as the section
# makes the rail surface.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_new_design
add_circle
menu "&Surface" "C&ylinder"
menu "&View" "Zoom View" "All"
settle before >/dev/null || fail "the screen does not come to rest"
VIEW=$(view_box "$(shot before)") || fail "no view area in the picture"
echo "the view: $VIEW"

# circle_top SHOT: "X Y" of the circle's top in the view's middle column: of the white (picked) runs
# down that column, the cylinder's outline is the first and the circle's top the second.
circle_top() {
  /usr/bin/python3 - "$1" "$VIEW" <<'PY'
import subprocess, sys
path, box = sys.argv[1], sys.argv[2]
size, x0, y0 = box.split("+", 1)[0], *map(int, box.split("+")[1:])
w, h = map(int, size.split("x"))
x = x0 + w // 2 + 3  # beside the vertical axis
column = subprocess.run(["convert", path, "-crop", f"1x{h}+{x}+{y0}", "+repage", "txt:-"],
                        capture_output=True, text=True, check=True).stdout.splitlines()[1:]
white = [int(line.split(",")[1].split(":")[0]) for line in column if "#FFFFFF" in line.upper()]
runs = [y for i, y in enumerate(white) if i == 0 or white[i - 1] != y - 1]
if len(runs) < 2:
    sys.exit(1)
print(x, y0 + runs[1])
PY
}
read -r cx cy <<<"$(circle_top "$(shot before)")" || true
[ -n "${cy:-}" ] || fail "no circle over the cylinder in the view"
echo "the circle's top over the cylinder: ($cx, $cy)"

menu "&Surface" "R&ail"
wait_window "Rail Surface" 30 || fail "Surface > Rail: no dialog"
settle rail-dialog >/dev/null
# 1 Rail's Vertical: the radio at 16,27 in the template's units (6 x 13 pixels to 4 x 8 of them).
click $((X + 16 * 6 / 4 + 6)) $((Y + 27 * 13 / 8 + 8))
settle rail-vertical >/dev/null
press Return
wait_window_gone "Rail Surface" || fail "the Rail dialog stays"

click "$cx" "$cy"
rail_taken() { expect_colour "the rail (red)" FF0000 300 "$1"; }
wait_for 30 rail rail_taken || fail "a click on the circle lying on the cylinder did not take it as the rail"
click "$cx" "$cy"
echo "the circle again, as the section:"
wait_for 30 surface changed_in "$VIEW" 2000 "$(shot rail)" || fail "no rail surface"
