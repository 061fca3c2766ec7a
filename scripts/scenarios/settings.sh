#!/usr/bin/env bash
# Settings that cannot be written are told: with a file standing where the settings folder should
# be, File > Exit shows a message box whose text has three lines (that the file cannot be written,
# which file, and the system's reason) instead of dropping the settings without a word; OK to it
# ends the program.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"

: >"$WORK/not-a-folder"
export XDG_CONFIG_HOME="$WORK/not-a-folder"
start_program

menu "&File" "E&xit"
wait_window "^Orvanite [0-9.]+$" || fail "File > Exit said nothing of the settings it could not write"
# The lines of text above the box's button row.
three_lines() {
  mapfile -t bands < <(text_bands "$1" "$X" "$Y" "$WIDTH" $((HEIGHT * 2 / 3)))
  printf '  a line of the message: %s\n' "${bands[@]}"
  [ "${#bands[@]}" -ge 3 ]
}
wait_for 30 unwritable three_lines || fail "the message does not name the file and the reason"
echo "exit: the settings that could not be written are told"
press Return
wait_ended 30 || fail "OK to the message did not end the program"
