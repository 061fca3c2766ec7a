#!/usr/bin/env bash
# Misc > Jewel on a new design: the dialog's list shows the eight cuts as distinct pictures, each
# drawn in the stones' blue; Round stays chosen, Enter, a diameter of 5 and Enter in the Round Diamond
# Size dialog: a picked jewel (white) appears about the origin of the front view, where the picture
# before showed none.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
# A name that does not exist yet opens as a new design under that name.
mkdir -p "$WORK/new"
start_program "$WORK/new/design.ozd"
settle before >/dev/null || fail "the screen does not come to rest"
VIEW=$(view_box "$(shot before)") || fail "no view area in the start picture"
echo "the view: $VIEW"

menu "&Misc" "&Jewel"
wait_window "Jewel" 30 || fail "Misc > Jewel: no dialog"
DIALOG="${WIDTH}x${HEIGHT}+$X+$Y"

# cut_pictures SHOT: the dialog shows eight pictures of ink (the stones' blue, also under the
# selection's tint), each of at least 150 ink pixels, no two alike. The ink of each picture is
# merged into one piece by widening it a little; each piece's ink is then compared by its signature.
cut_pictures() {
  local ink="$WORK/ink.png" pieces signatures
  convert "$1" -crop "$DIALOG" +repage -fuzz 8% -fill "#FF00FF" -opaque "#1050C0" -fuzz 0 \
    -fill black +opaque "#FF00FF" -fill white -opaque "#FF00FF" "$ink"
  pieces=$(convert "$ink" -morphology Dilate Disk:2 -define connected-components:verbose=true \
    -define connected-components:area-threshold=400 -connected-components 8 null: |
    awk '/(gray|srgb)\(255/ { print $2 }')
  echo "  ink pieces: $(echo "$pieces" | grep -c x) ($(echo "$pieces" | tr '\n' ' '))"
  [ "$(echo "$pieces" | grep -c x)" -eq 8 ] || return 1
  signatures=$(for box in $pieces; do
    n=$(convert "$ink" -crop "$box" +repage -format '%[fx:int(mean*w*h+0.5)]' info:)
    [ "$n" -ge 150 ] || { echo "blank $box ($n ink pixels)"; continue; }
    convert "$ink" -crop "$box" +repage -format '%#\n' info:
  done)
  echo "  distinct pictures: $(echo "$signatures" | grep -v blank | sort -u | grep -c .)"
  echo "$signatures" | grep blank && return 1
  [ "$(echo "$signatures" | sort -u | grep -c .)" -eq 8 ]
}
wait_for 30 dialog cut_pictures || fail "Misc > Jewel: not eight distinct cut pictures"

press Return
wait_window_gone "Jewel" || fail "Enter left the Jewel dialog open"
wait_window "Round Diamond Size" 30 || fail "Round: no Round Diamond Size dialog"
type_text "5"
settle diameter >/dev/null
press Return
wait_window_gone "Round Diamond Size" || fail "the Round Diamond Size dialog stays"

# jewel_appears SHOT: about the view's middle (the origin) at least 150 picked (white) pixels that
# the picture before did not show in white.
jewel_appears() {
  local middle new
  middle=$(echo "$VIEW" | awk -Fx '{ split($2, r, "+"); printf "200x200+%d+%d", r[2] + $1 / 2 - 100, r[3] + r[1] / 2 - 100 }')
  new=$(convert "$(shot before)" "$1" -crop "$middle" +repage -fill black +opaque white \
    -compose difference -composite -format '%[fx:int(mean*w*h+0.5)]' info:)
  echo "  new white pixels about the origin ($middle): $new"
  [ "${new:-0}" -ge 150 ]
}
wait_for 30 jewel jewel_appears || fail "Round and a diameter of 5: no jewel in the view"
