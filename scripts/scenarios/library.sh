#!/usr/bin/env bash
# The model library on an empty design: B (the Database's default hotkey) opens it, and a click on
# 001, the thumbnail chosen as the library opens, puts the ring into the view.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
# A name that does not exist yet opens as a new design under that name.
mkdir -p "$WORK/new"
start_program "$WORK/new/ring.ozd"
settle before >/dev/null || fail "the screen does not come to rest"

press b
wait_window "Orvanite Database" || fail "B did not open the Database"
# The chosen thumbnail shows on the selection's light blue, right of the folder tree.
chosen_thumbnail() {
  local box w
  box=$(convert "$1" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -fill black +opaque '#C0DCED' -format %@ info:)
  echo "the chosen thumbnail: $box in the dialog"
  w=${box%%x*}
  [ "${w:-0}" -ge 50 ] && [ "${w:-0}" -le 200 ]
}
wait_for 30 open chosen_thumbnail || fail "the Database shows no chosen thumbnail"
box=$(chosen_thumbnail "$(shot open)" | sed 's/.*: //; s/ in.*//')
IFS='x+' read -r w h left top <<<"$box"
click $((X + left + w / 2)) $((Y + top + h / 2))
wait_window_gone "Orvanite Database" 30 || fail "a click on 001 left the Database open"
inserted() {
  local changed
  changed=$(pixels_changed "$(shot before)" "$1")
  echo "Database, a click on 001: $changed pixels changed in the view"
  [ "$changed" -ge 2000 ] || { echo "  the ring did not come into the view"; return 1; }
  expect_colour "the inserted band (layer 0)" 9F9FDF 1500 "$1"
}
wait_for 30 after inserted || fail "the ring did not come into the view"
