#!/usr/bin/env bash
# The toolkit's dialogs take the mouse, and the program's dialogs lay out as their templates place
# them: Misc > Estimate > Volume's message box goes with a click on OK; File > Open opens a design
# chosen by a click on its name and a click on Open; a name typed in it that names no file shows
# "Cannot open file!" and the design stays; Estimate Weight shows its gravity in a one-line box; the
# Hotkeys list stands in columns; one instant click on Cancel closes Edit > Object Layers.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"

# The program starts in a folder that holds one design, where the Open dialog starts.
mkdir -p "$WORK/open"
cp "$SAMPLE_RING" "$WORK/open/clicked.ozd"
cd "$WORK/open" || fail "no folder $WORK/open"
start_program

# ---- A message box's OK, clicked
menu "&Misc" "&Estimate" "&Volume"
wait_window "^Orvanite$" || fail "Misc > Estimate > Volume showed no message"
settle volume >/dev/null || fail "the screen does not come to rest"
# The default button's outline.
box=$(convert "$(shot volume)" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -fill black +opaque '#26709E' -format %@ info:)
IFS='x+' read -r w h left top <<<"$box"
echo "  the message box's OK: ${w}x${h} at +$left+$top in the box"
if [ "${w:-0}" -lt 20 ] || [ "${h:-0}" -lt 10 ]; then fail "no OK button found in the message box"; fi
click $((X + left + w / 2)) $((Y + top + h / 2))
wait_window_gone "^Orvanite$" 30 || fail "a click on OK left the message box open"

# ---- A file chosen by a click in the Open dialog
menu "&File" "&Open"
wait_window "^Open$" || fail "File > Open showed no file dialog"
# The list of the folder: its header, then the one design.
one_design() {
  mapfile -t bands < <(text_bands "$1" $((X + WIDTH / 4)) $((Y + HEIGHT / 10)) $((WIDTH * 7 / 10)) $((HEIGHT * 7 / 10)))
  printf '  a line of the list: %s\n' "${bands[@]}"
  [ "${#bands[@]}" -eq 2 ]
}
wait_for 30 fileopen one_design || fail "the file dialog does not list the one design of its folder"
mapfile -t bands < <(text_bands "$(shot fileopen)" $((X + WIDTH / 4)) $((Y + HEIGHT / 10)) $((WIDTH * 7 / 10)) \
  $((HEIGHT * 7 / 10)))
read -r top bottom left _ <<<"${bands[1]}"
click $((left + 30)) $(((top + bottom) / 2))
# The line chosen shows on the selection's blue (nothing was chosen before the click).
selected_pixels() { colour_count 308CC6 "$1" "${WIDTH}x${HEIGHT}+$X+$Y"; }
[ "$(selected_pixels "$(shot fileopen)")" -lt 200 ] || fail "a line of the file dialog was chosen before the click"
chosen() {
  local n
  n=$(selected_pixels "$1")
  echo "  the design's line after the click: $n pixels of the selection's blue"
  [ "$n" -ge 1000 ]
}
wait_for 30 chosen chosen || fail "a click on the design's name chose nothing"
# The Open button's text, right of the name field.
read -r top bottom left right <<<"$(text_bands "$(shot chosen)" $((X + WIDTH * 85 / 100)) \
  $((Y + HEIGHT * 78 / 100)) $((WIDTH * 14 / 100)) $((HEIGHT * 14 / 100)) | head -n 1)"
[ -n "${right:-}" ] || fail "no Open button found in the file dialog"
click $(((left + right) / 2)) $(((top + bottom) / 2))
wait_window_gone "^Open$" 30 || fail "a click on Open left the file dialog open"
wait_window " - clicked.ozd" 30 || fail "the design chosen by clicks did not open"
focus_main
settle opened >/dev/null || fail "the screen does not come to rest"

# ---- A name that names no file, typed in the Open dialog: a message, and the design stays
menu "&File" "&Open"
wait_window "^Open$" || fail "File > Open showed no file dialog"
type_text "nosuch.ozd"
press Return
wait_window_gone "^Open$" 30 || fail "Return left the file dialog open"
wait_window "^Orvanite [0-9.]*$" 30 || fail "opening a name that names no file showed no message"
press Return
wait_window_gone "^Orvanite [0-9.]*$" 30 || fail "Return left the message open"
window_named " - clicked.ozd" >/dev/null || fail "the window no longer shows clicked.ozd"
window_named " - nosuch.ozd" >/dev/null && fail "a design named nosuch.ozd took the window"
[ -e "$WORK/open/nosuch.ozd" ] && fail "the name that named no file was written"
still_the_ring() { expect_colour "the ring's band (layer 0)" 9F9FDF 1500 "$1"; }
wait_for 30 kept still_the_ring || fail "the design that was open is gone"

# ---- Estimate Weight: the gravity shows in a one-line box
menu "&Misc" "&Estimate" "&Weight"
wait_window "^Estimate Weight$" || fail "Misc > Estimate > Weight showed no dialog"
# Tab takes the keyboard on to OK (a blinking caret would keep the screen from coming to rest). The
# editable list's line then stands white, one line high, with the first gravity written in it.
press Tab
one_line_gravity() {
  local box w h left top text
  box=$(convert "$1" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -fill black +opaque '#FFFFFF' -format %@ info:)
  IFS='x+' read -r w h left top <<<"$box"
  text=$(text_bands "$1" $((X + ${left:-0} + 2)) $((Y + ${top:-0} + 2)) $((${w:-6} - 24)) $((${h:-6} - 4)) | head -n 1)
  echo "  the gravity's box: $box in the dialog, its text: ${text:-none}"
  [ "${h:-0}" -ge 10 ] && [ "${h:-0}" -le 30 ] && [ "${w:-0}" -ge 100 ] && [ -n "$text" ]
}
wait_for 30 weight one_line_gravity || fail "the Weight dialog shows no one-line box with its gravity"
press Escape
wait_window_gone "^Estimate Weight$" 30 || fail "Escape left the Weight dialog open"
menu "&File" "&Configuration" "&Hotkeys"
wait_window "^Hotkeys$" || fail "File > Configuration > Hotkeys showed no dialog"
# The list (the dialog's upper part, inside its frame) in two columns: the "|" of the lines stand
# one over the other as a rule, keys left of it on some lines, the commands right of it on most,
# inside the list's width. The rule stands in one column: every row that holds ink of a line holds
# ink of the rule, whether the line has Ctrl, a key or no binding.
columns() {
  /usr/bin/python3 - "$X" "$Y" "$WIDTH" "$HEIGHT" "$1" <<'PY'
import subprocess, sys
import numpy as np
x, y, w, h = map(int, sys.argv[1:5])
shot = sys.argv[5]
# The list: left and right inside the frame and its scroll bar, from below the captions to above the buttons.
lx, ly, lw, lh = x + w * 3 // 100, y + h * 6 // 100, w * 90 // 100, h * 76 // 100
raw = subprocess.run(["convert", shot, "-crop", f"{lw}x{lh}+{lx}+{ly}", "+repage", "-depth", "8", "gray:-"],
                     capture_output=True, check=True).stdout
dark = np.frombuffer(raw, np.uint8).reshape(lh, lw) < 100
cover = dark.mean(axis=0)
rule = int(cover.argmax())
lines = dark.any(axis=1)
inked = max(1, int(lines.sum()))
right = dark[:, rule + 6:].any(axis=1).sum() / inked
left = dark[:, :max(1, rule - 6)].any(axis=1).sum() / inked
# Rows with ink away from the rule (the lines' own texts) and, of those, the share with the rule's ink.
texts = np.concatenate([dark[:, :max(1, rule - 2)], dark[:, rule + 3:]], axis=1).any(axis=1)
ruled = dark[:, max(0, rule - 1):rule + 2].any(axis=1)
aligned = (texts & ruled).sum() / max(1, int(texts.sum()))
print(f"  the rule at {rule} px of the list covers {cover[rule]:.0%} of its height; "
      f"text right of it on {right:.0%} of the inked rows, left of it on {left:.0%}; "
      f"the rule's ink on {aligned:.0%} of the rows of text")
sys.exit(0 if cover[rule] >= 0.4 and right >= 0.5 and left >= 0.05 and aligned >= 0.95 else 1)
PY
}
wait_for 30 hotkeys columns || fail "the Hotkeys list does not stand in two columns, its rule in one"
press Escape
wait_window_gone "^Hotkeys$" 30 || fail "Escape left the Hotkeys dialog open"

# ---- One instant click (press and release together, as a script or a short tap sends them) on
# Cancel of Edit > Object Layers closes it. Cancel stands at 183,278 (50 x 15) in the template's
# units, 6 x 13 pixels to 4 x 8 of them.
menu "&Edit" "&Object Layers"
wait_window "^Layers$" || fail "Edit > Object Layers showed no dialog"
settle layers >/dev/null || fail "the screen does not come to rest"
instant_click $((X + (183 + 25) * 6 / 4)) $((Y + (278 + 7) * 13 / 8))
wait_window_gone "^Layers$" 30 || fail "one instant click on Cancel left the Layers dialog open"
