#!/usr/bin/env bash
# File > Export of the sample as binary STL, driven through the menu and the file dialog by keyboard:
# an outside reader (admesh) finds the file binary and closed. Then File > Export as IGES under a name
# typed with ".iges", which keeps it, and File > Import of that file: one message box says what the
# IGES reader left out (the sample's curves), and none follows it.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
command -v admesh >/dev/null || { echo "no admesh"; exit 1; }
start_program

exported="$WORK/export/ring.stl"
mkdir -p "$WORK/export"
menu "&File" "&Export"
wait_window "Save As" || fail "File > Export opened no file dialog"
# The dialog opens with the keyboard in "File name"; TAB goes on to "Files of type", where S chooses
# the first STL choice, "STL (*.stl) ASCII", and Down the next, "STL (*.stl) Binary". Alt+N ("File
# name") goes back to the name.
press Tab
type_text S
press Down
press alt+n ctrl+a
type_text "$exported"
press Return
wait_window_gone "Save As" || fail "the file dialog stays"
# The writer fills in the facet count last: the file is whole when its size matches it.
stl_whole() {
  local size count
  size=$(stat -c %s "$exported" 2>/dev/null) || return 1
  [ "$size" -ge 84 ] || return 1
  count=$(od -An -tu4 -j80 -N4 "$exported" | tr -d ' ')
  [ "$count" -gt 0 ] && [ "$size" -eq $((84 + 50 * count)) ]
}
wait_until 60 "the export of $exported" stl_whole || fail "File > Export wrote no whole binary STL file $exported"
report=$(admesh --exact "$exported" 2>&1)
statistic() { echo "$report" | grep -m 1 "$1" | sed -E 's/^[^:]*: *([-0-9.]+).*/\1/'; }
echo "File > Export, STL Binary: $(statistic 'Number of facets') facets, admesh: $(echo "$report" | grep -m 1 'File type' | sed -E 's/^[^:]*: *//')"
echo "$report" | grep -q "File type *: Binary STL file" || { echo "$report"; fail "not a binary STL file"; }
[ "$(statistic 'Number of facets')" -gt 0 ] 2>/dev/null || { echo "$report"; fail "no facets"; }
for label in "Total disconnected facets" "Backwards edges" "Edges fixed" "Facets reversed"; do
  [ "$(statistic "$label")" = 0 ] || fail "admesh: $label $(statistic "$label"), the mesh is not closed"
done
echo "  admesh reads it closed"

# ---- IGES under a name ending in ".iges", written and read back
iges="$WORK/export/ring.iges"
menu "&File" "&Export"
wait_window "Save As" || fail "File > Export opened no file dialog"
# In "Files of type" I chooses "IGES (*.igs *.iges)".
press Tab
type_text I
press alt+n ctrl+a
type_text "$iges"
press Return
wait_window_gone "Save As" || fail "the file dialog stays"
iges_whole() { head -c 24 "$iges" 2>/dev/null | grep -q "Orvanite IGES conversion" && tail -c 82 "$iges" | grep -q "T      1"; }
wait_until 60 "the export of $iges" iges_whole || fail "File > Export wrote no IGES file $iges"
[ ! -e "$iges.igs" ] || fail "the name typed as ring.iges was written as ring.iges.igs"
echo "File > Export, IGES: $(basename "$iges"), $(wc -c <"$iges") bytes"
menu "&File" "I&mport"
wait_window "^Open$" || fail "File > Import opened no file dialog"
press Tab
type_text I
press alt+n ctrl+a
type_text "$iges"
press Return
wait_window_gone "^Open$" || fail "the file dialog stays"
# The message box is captioned with the program's name alone (the main window's caption goes on).
box='^Orvanite[^-]*$'
wait_window "$box" 60 || fail "File > Import of $iges said nothing of the curves it left out"
snap import-message
press Return
wait_window_gone "$box" 30 || fail "Return left the message box open"
# The views are drawn after the message: once the main window has the keyboard and the screen is at
# rest, a second box would be up.
focus_main || fail "the main window takes no keyboard focus"
settle imported >/dev/null || fail "the screen does not come to rest"
no_window_named "$box" || fail "a second message box followed the first"
echo "  File > Import of ring.iges: one message box, then the design"
