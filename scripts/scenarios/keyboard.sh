#!/usr/bin/env bash
# The keyboard alone from the first moment, on a bare display (no window manager gives the window the
# keyboard, and this scenario never does either): on a new design, Curve > Circle and Enter, Surface >
# Cylinder, Misc > Jewel with Round and a diameter of 5, Misc > Text "AB" with the font dialog's choice
# and a thickness of 1, then File > Save As a name typed in the file dialog, each menu by Alt and its
# letters right after the dialog before it closed. The saved design holds the circle, the cylinder, the
# jewel and the letters' blocks.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
KEYBOARD_ALONE=1
start_new_design
add_circle

menu "&Surface" "C&ylinder"

menu "&Misc" "&Jewel"
wait_window "Jewel" 30 || fail "Misc > Jewel: no dialog"
press Return
wait_window_gone "Jewel" || fail "Enter left the Jewel dialog open"
wait_window "Round Diamond Size" 30 || fail "Round: no Round Diamond Size dialog"
type_text "5"
press Return
wait_window_gone "Round Diamond Size" || fail "the Round Diamond Size dialog stays"

menu "&Misc" "&Text"
wait_window "Text" 30 || fail "Misc > Text: no dialog"
type_text "AB"
press Return
wait_window "Select Font" 30 || fail "Misc > Text: no font dialog"
press Return
wait_window_gone "Select Font" || fail "the font dialog stays"
wait_window "Create Block from curves" 30 || fail "Misc > Text: no Block dialog"
press Tab Tab Tab Tab Tab Tab Tab  # past the two groups of three radios and the radius
type_text "1"
press Return
wait_window_gone "Create Block from curves" || fail "the Block dialog stays"

SAVED="$WORK/new/saved.ozd"
menu "&File" "Save &As"
wait_window "Save As" 30 || fail "File > Save As: no file dialog"
press ctrl+a
type_text "$SAVED"
press Return
wait_window_gone "Save As" || fail "the Save As dialog stays"
wait_until 30 "the design is saved" test -s "$SAVED" || fail "Save As wrote no $SAVED"
wait_window " - saved.ozd" 30 || fail "the window is not titled with the saved name"

# The saved design: the signature, then records behind ':' each led by its type's code (2 curve, 3
# surface, 5 block, 99 jewel), and the end mark.
/usr/bin/python3 - "$SAVED" <<'PY' || fail "the saved design does not hold what was made"
import struct, sys
data = open(sys.argv[1], "rb").read()
ok = data.startswith(b"QUILLERNSIGN0100") and data.endswith(b"#")
counts = {name: data.count(b":" + struct.pack("<i", code)) for name, code in
          (("curves", 2), ("surfaces", 3), ("blocks", 5), ("jewels", 99))}
print(f"  the saved design: {len(data)} bytes, records led by {counts}")
least = {"curves": 1, "surfaces": 1, "blocks": 2, "jewels": 1}
sys.exit(0 if ok and all(counts[k] >= n for k, n in least.items()) else 1)
PY
