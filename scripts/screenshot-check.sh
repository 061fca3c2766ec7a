#!/usr/bin/env bash
# Starts the program on the sample ring under a private Xvfb display and checks what a user would see:
# the splash at once, then a real window (menus, toolbars, view and status bar give many colours) whose
# maximised front view shows the background, the grid, the axes and the ring in its layers' colours.
# Then it clicks on the band as a user would (xdotool) and checks that the band is now drawn in the
# picked colour and the status bar changed. Then a second start with another design hands it to the
# running program and ends, and Exit chosen from the File menu by X input leaves a profile with every
# setting. Usage: scripts/screenshot-check.sh PROGRAM OUTPUT.png (the picture after the click:
# OUTPUT-picked.png)
set -uo pipefail
program=$1
shot=$2
design="$(cd "$(dirname "$0")/.." && pwd)/data/samples/ring.ozd"
command -v Xvfb >/dev/null && command -v import >/dev/null || { echo "no Xvfb or ImageMagick"; exit 1; }
command -v xdotool >/dev/null || { echo "no xdotool"; exit 1; }

work=$(mktemp -d)
trap 'kill "$app" "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
# No key repeat: this bare server reports each repeat of a held key as a release and a new press,
# which the program cannot tell from a user pressing TAB again.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ardelay 60000 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"
[ "$display" != ":" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

export ORVANITE_HOME="$work/home" XDG_RUNTIME_DIR="$work" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
export DISPLAY=$display
started=$(date +%s%N)
"$program" "$design" >"$work/app.log" 2>&1 &
app=$!
# The splash (its dark blue band) shows while the program starts.
splash=0
for _ in $(seq 30); do
  import -display "$display" -window root "$work/early.png" 2>/dev/null || true
  n=$(convert "$work/early.png" -format %c histogram:info:- 2>/dev/null | grep -i "#000064\b" | sed -E 's/^ *([0-9]+):.*/\1/' | head -n 1)
  if [ "${n:-0}" -ge 20000 ]; then splash=1; break; fi
  sleep 0.1
done
[ "$splash" -eq 1 ] || { echo "the splash did not show"; exit 1; }
# The time includes the screenshot that saw it; a loaded machine is given a little more than a second.
seen=$((($(date +%s%N) - started) / 1000000))
echo "splash: shown after $seen ms"
[ "$seen" -le 2000 ] || { echo "  FAILED: the splash came later than two seconds"; exit 1; }
for f in applications/orvanite.desktop mime/packages/orvanite-document.xml; do
  [ -s "$work/data/$f" ] || { echo "the desktop registration lacks $f"; exit 1; }
done
echo "registration: .ozd belongs to the program"
sleep 3
if ! kill -0 "$app" 2>/dev/null; then echo "the program ended early:"; cat "$work/app.log"; exit 1; fi
import -display "$display" -window root "$shot" || exit 1
colours=$(convert "$shot" -format '%k' info:)
echo "screenshot $shot: $colours colours"
[ "${colours:-0}" -ge 8 ] || { echo "the screen shows no window"; exit 1; }

# Pixels of one colour (#RRGGBB) on the screen.
histogram=$(convert "$shot" -format %c histogram:info:-)
count() { echo "$histogram" | grep -i "#$1\b" | head -n 1 | sed -E 's/^ *([0-9]+):.*/\1/'; }
failed=0
expect() {  # name, colour, least number of pixels
  local n
  n=$(count "$2")
  n=${n:-0}
  echo "$1 (#$2): $n pixels"
  [ "$n" -ge "$3" ] || { echo "  expected at least $3"; failed=1; }
}
screen=$((1024 * 768))
expect "background" C8C8C8 $((screen / 3))
expect "grid" A0A0A0 2000
expect "axes" 808080 1000
expect "band (layer 0)" 9F9FDF 1500
expect "stones (layer 1)" 9FDF9F 200
expect "profile curve (layer 2)" DFDF9F 100
expect "block (layer 3)" DF9F9F 100
expect "toolbar pictures (the disk's navy)" 000080 80
expect "toolbar pictures (the folder's yellow)" FFFF00 40
[ "$failed" -eq 0 ] || { echo "the view does not show the sample ring"; exit 1; }

# A click on the band: the first band pixel on the row through the middle of the screen.
row=384
x=$(convert "$shot" -crop "1024x1+0+$row" txt:- | grep -i '#9F9FDF' | head -n 1 | sed -E 's/^([0-9]+),.*/\1/')
[ -n "$x" ] || { echo "no band pixel on row $row"; exit 1; }
picked_shot="${shot%.png}-picked.png"
xdotool mousemove "$x" "$row" click 1
sleep 1
import -display "$display" -window root "$picked_shot" || exit 1
pixel() { convert "$1" -crop "1x1+$2+$3" -format '%[hex:p{0,0}]' info:; }
before=$(pixel "$shot" "$x" "$row")
after=$(pixel "$picked_shot" "$x" "$row")
echo "clicked the band at ($x, $row): #$before before, #$after after"
[ "${after^^}" = "FFFFFF" ] || { echo "  the clicked object is not drawn in the picked colour"; exit 1; }
histogram=$(convert "$picked_shot" -format %c histogram:info:-)
band_left=$(count 9F9FDF)
band_left=${band_left:-0}
echo "band in its layer colour after the click (#9F9FDF): $band_left pixels"
[ "$band_left" -lt 100 ] || { echo "  the band still shows its layer colour ($band_left pixels)"; exit 1; }
expect "picked objects" FFFFFF 1500
# The status bar (the bottom rows) shows the count now.
status_before=$(convert "$shot" -crop 300x20+0+748 -format '%#' info:)
status_after=$(convert "$picked_shot" -crop 300x20+0+748 -format '%#' info:)
[ "$status_before" != "$status_after" ] || { echo "  the status bar did not change"; exit 1; }
[ "$failed" -eq 0 ] || exit 1
echo "the click picked the band"

# Starts the program on the sample again and waits until its window shows the design.
start_again() {
  "$program" "$design" >>"$work/app.log" 2>&1 &
  app=$!
  for _ in $(seq 100); do
    xdotool search --name " - ring.ozd" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 1.5  # the splash closes
}

# The picked design is modified now; the next part starts afresh, so that nothing asks to save it.
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
start_again

# A second start with another design hands it over and ends; the running window shows it.
cp "$design" "$work/x.ozd"
timeout 10 "$program" "$work/x.ozd" >"$work/second.log" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "the second start did not end well ($status):"; cat "$work/second.log"; exit 1; }
shown=0
for _ in $(seq 50); do
  if xdotool search --name " - x.ozd" >/dev/null 2>&1; then shown=1; break; fi
  sleep 0.1
done
[ "$shown" -eq 1 ] && echo "second start: x.ozd opened in the running window" || { echo "x.ozd did not open in the running window"; exit 1; }

# Exit from the File menu as a user chooses it: a click on "File" (the bar's first title), then the
# item's mnemonic key.
xdotool mousemove 35 8 click 1
sleep 0.7
xdotool key x
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "Exit did not end the program"; exit 1; fi
profile=$(find "$work/config" -name '*.ini' -o -name '*.conf' | head -n 1)
[ -n "$profile" ] || { echo "no profile was written"; exit 1; }
# Every value the program writes at exit: the colours, folders and language, the zoom factor, the
# sixteen custom colours and each of the twenty layers' colour and name.
keys=(ColorBack ColorAxis ColorGrid ColorPick LanguageStrings DirDataBase DirMaterial ZoomFactor)
for i in $(seq 0 15); do keys+=("$(printf CustomColor%02d "$i")"); done
for i in $(seq 0 19); do keys+=("$(printf ColorUnPk%03d "$i")" "$(printf LayerName%03d "$i")"); done
for key in "${keys[@]}"; do
  grep -q "^$key=" "$profile" || { echo "the profile lacks $key:"; cat "$profile"; exit 1; }
done
echo "exit: the profile holds all ${#keys[@]} settings"

# View > Rendering in a start of its own: the front view shows the ring rendered, the band of gold in
# gold tones where its wire frame was (hues of 20 to 52 degrees with some colour; the profile curve's
# yellow lies at 60), and the picture is no longer the wire frame. The pictures: OUTPUT-wire.png,
# OUTPUT-rendered.png.
check_rendering() {
  local wire="${shot%.png}-wire.png" rendered="${shot%.png}-rendered.png" area=900x640+80+95 box n gold=0 band moved
  gold_in() {  # picture, area: pixels of gold tones
    convert "$1" -crop "$2" +repage -colorspace HSL -format %c histogram:info:- |
      awk -F'[(,)%]+' '{ if ($2 >= 20 && $2 <= 52 && $3 >= 25 && $4 >= 15 && $4 <= 85) n += $1 } END { print n + 0 }'
  }
  start_again
  import -display "$display" -window root "$wire" || return 1
  box=$(convert "$wire" -fill black +opaque '#9F9FDF' -format %@ info:)
  n=$(gold_in "$wire" "$area")
  echo "wire frame: band within $box, $n pixels of gold tones"
  [ "$n" -lt 100 ] || { echo "  FAILED: the wire frame shows gold tones"; return 1; }
  convert "$wire" -crop "$area" +repage "$work/wire-area.png"
  # The maximised view's icon stands first on the menu bar; S is the mnemonic of "Shading in color",
  # D that of "Rendering".
  local coloured="${shot%.png}-coloured.png"
  xdotool mousemove 112 8 sleep 0.3 mousedown 1 sleep 0.15 mouseup 1 sleep 0.7 key s
  for _ in $(seq 20); do
    sleep 0.5
    import -display "$display" -window root "$coloured" || return 1
    convert "$coloured" -crop "$area" +repage "$work/coloured-area.png"
    moved=$(compare -metric AE "$work/wire-area.png" "$work/coloured-area.png" null: 2>&1)
    [ "${moved%%.*}" -ge 10000 ] 2>/dev/null && break
  done
  echo "View > Shading in color: $moved pixels changed"
  [ "${moved%%.*}" -ge 10000 ] 2>/dev/null || { echo "  FAILED: the picture is still the wire frame"; return 1; }
  xdotool mousemove 112 8 sleep 0.3 mousedown 1 sleep 0.15 mouseup 1 sleep 0.7 key d
  for _ in $(seq 20); do
    sleep 0.5
    import -display "$display" -window root "$rendered" || return 1
    gold=$(gold_in "$rendered" "$box")
    [ "$gold" -ge 8000 ] && break
  done
  sleep 0.5
  import -display "$display" -window root "$rendered" || return 1
  gold=$(gold_in "$rendered" "$box")
  band=$(convert "$rendered" -format %c histogram:info:- | grep -i '#9F9FDF\b' | sed -E 's/^ *([0-9]+):.*/\1/')
  convert "$rendered" -crop "$area" +repage "$work/rendered-area.png"
  moved=$(compare -metric AE "$work/wire-area.png" "$work/rendered-area.png" null: 2>&1)
  echo "View > Rendering: $gold pixels of gold tones on the band, ${band:-0} in its wire colour, $moved pixels changed"
  [ "$gold" -ge 8000 ] || { echo "  FAILED: the band is not drawn in gold tones"; return 1; }
  [ "${band:-0}" -lt 100 ] || { echo "  FAILED: the band is still a wire frame"; return 1; }
  [ "${moved%%.*}" -ge 10000 ] 2>/dev/null || { echo "  FAILED: the picture is still the wire frame"; return 1; }
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  return 0
}
check_rendering || exit 1

# A fresh start for the views' part, ended by the check itself.
start_again

# The user at work, each step judged from its screenshot (kept beside the first one): View > Four
# views puts four view areas (the background colour's regions) in the layout's places, the axis views
# with grid and layer colours, the 3-D view (top right) with layer colours and no grid; View > Fast
# Shading shades the active front view (bottom left) and leaves the others as they were; a wheel notch
# over the top view and a right drag upward over the right view with TAB held each change only that
# view, which still shows its grid; the hotkeys A and W turn the front view to Fast Shading and back.
# Menu places are those of the program's menus on this screen.
regions="$(dirname "$0")/view-regions.py"
base=${shot%.png}
export DISPLAY=$display
click() {  # x, y, button: pressed and released as a hand does, not in the same instant
  xdotool mousemove "$1" "$2" sleep 0.3 mousedown "${3:-1}" sleep 0.15 mouseup "${3:-1}"
}
snap() { sleep "${2:-1.5}"; import -display "$display" -window root "$base-$1.png"; }
judge() {  # what, then the check's arguments
  local what=$1
  shift
  echo "$what:"
  "$regions" "$@" && return 0
  echo "  FAILED: $what"
  failed=1
  return 1
}
command -v xdotool >/dev/null || { echo "no xdotool"; exit 1; }
# The maximised view's icon stands first on the menu bar, so View is further right than later on.
click 112 8; sleep 0.7; click 200 430; snap four 2.5
judge "View > Four views" four "$base-four.png" || exit 1
point() { "$regions" point "$1" "$base-four.png" "$2" "$3"; }
click 96 8; sleep 0.7; click 160 163; snap shaded 3
judge "View > Fast Shading" shaded "$base-four.png" "$base-shaded.png"
read -r x y <<<"$(point tl 0.5 0.5)"
xdotool mousemove "$x" "$y" sleep 0.3 click 4
snap wheel
judge "a wheel notch over the top view" changed tl "$base-shaded.png" "$base-wheel.png"
# A click on an empty place makes the right view the active one, which takes the keys.
read -r x y <<<"$(point br 0.1 0.9)"
click "$x" "$y"; snap active 1
read -r x y <<<"$(point br 0.5 0.6)"
steps=()
for d in 20 40 60 80 100; do steps+=(mousemove "$x" $((y - d)) sleep 0.1); done
xdotool keydown Tab sleep 0.3 mousemove "$x" "$y" sleep 0.2 mousedown 3 sleep 0.2 "${steps[@]}" sleep 0.3 \
  mouseup 3 sleep 0.2 keyup Tab
snap drag
judge "TAB held, a right drag upward over the right view" changed br "$base-active.png" "$base-drag.png"
# The help box that TAB shows goes with the drag's first picture.
histogram=$(convert "$base-drag.png" -format %c histogram:info:-)
help=$(count FFFFBB)
echo "help box (#FFFFBB) after the drag: ${help:-0} pixels"
[ "${help:-0}" -lt 100 ] || { echo "  FAILED: the help box stays"; failed=1; }
# The default hotkeys in the front view (bottom left), made active by a click on an empty place: it is
# still shaded from View > Fast Shading, so W first brings back the wire frame; then A turns Fast
# Shading on and W turns it off again, each key changing that view alone.
read -r x y <<<"$(point bl 0.1 0.9)"
click "$x" "$y"; snap front 1
xdotool key w; snap front-wire
judge "W in the front view: Normal wire frame" changed bl "$base-front.png" "$base-front-wire.png"
xdotool key a; snap front-a 3
judge "A in the front view: Fast Shading" shaded "$base-front-wire.png" "$base-front-a.png"
xdotool key w; snap front-w
judge "W again: the wire frame is back" changed bl "$base-front-a.png" "$base-front-w.png"
[ "$failed" -eq 0 ] || { echo "the views do not navigate as the user asks"; exit 1; }

# The output commands through the program's own menus, dialogs and hotkeys, each judged by an outside
# reader or from screenshots. File > Export of the sample as binary STL, driven through the menu and
# the file dialog: admesh finds the file closed. Then B (the Database's default hotkey) on an empty
# design opens the model library, and a click on 001 puts the ring into the view. The dialogs' parts
# are found from their windows' places, as Qt lays them out on this screen.
window_box() {  # a visible window's name: sets X, Y, WIDTH and HEIGHT once it shows; false after 5 s
  local id=
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "  no window \"$1\""; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$id")"
}
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
start_again
exported="$work/export/ring.stl"
mkdir -p "$work/export"
click 35 8; sleep 0.7; xdotool key e
window_box "Save As" || exit 1
# "Files of type" (the bottom row), from DXF 3DFace down to the sixth filter, STL Binary; then the name
# into "File name" (the row above) and Return.
click $((X + WIDTH / 2)) $((Y + HEIGHT - 23)); sleep 0.5
xdotool key Down sleep 0.2 key Down sleep 0.2 key Down sleep 0.2 key Down sleep 0.2 key Down
sleep 0.5
click $((X + WIDTH / 2)) $((Y + HEIGHT - 53)); sleep 0.3
xdotool key ctrl+a sleep 0.2 type --delay 20 "$exported"
sleep 0.5
xdotool key Return
for _ in $(seq 100); do [ -s "$exported" ] && break; sleep 0.1; done
sleep 1
[ -s "$exported" ] || { echo "File > Export wrote no $exported"; exit 1; }
report=$(admesh --exact "$exported" 2>&1)
statistic() { echo "$report" | grep -m 1 "$1" | sed -E 's/^[^:]*: *([-0-9.]+).*/\1/'; }
echo "File > Export, STL Binary: $(statistic 'Number of facets') facets, admesh: $(echo "$report" | grep -m 1 'File type' | sed -E 's/^[^:]*: *//')"
echo "$report" | grep -q "File type *: Binary STL file" || { echo "  not a binary STL file:"; echo "$report"; exit 1; }
[ "$(statistic 'Number of facets')" -gt 0 ] 2>/dev/null || { echo "  no facets:"; echo "$report"; exit 1; }
for label in "Total disconnected facets" "Backwards edges" "Edges fixed" "Facets reversed"; do
  [ "$(statistic "$label")" = 0 ] || { echo "  admesh: $label $(statistic "$label"), the mesh is not closed"; exit 1; }
done
echo "  admesh reads it closed"

# An empty design: a name that does not exist yet opens as a new design under that name.
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
mkdir -p "$work/new"
sample=$design
design="$work/new/ring.ozd"
start_again
design=$sample
snap library-before 0.5
xdotool key b
window_box "Orvanite Database" || { echo "B did not open the Database"; exit 1; }
snap library-open 0.5
# The first thumbnail (001, chosen as the library opens) stands first in the list right of the tree.
click $((X + WIDTH * 75 / 474 + 55)) $((Y + 55))
for _ in $(seq 30); do xdotool search --onlyvisible --name "Orvanite Database" >/dev/null 2>&1 || break; sleep 0.1; done
snap library-after
changed=$(compare -metric AE "$base-library-before.png" "$base-library-after.png" null: 2>&1 | sed -E 's/^([0-9]+).*/\1/')
echo "Database, a click on 001: ${changed:-0} pixels changed in the view"
[ "${changed:-0}" -ge 2000 ] || { echo "  the ring did not come into the view"; exit 1; }
histogram=$(convert "$base-library-after.png" -format %c histogram:info:-)
expect "the inserted band (layer 0)" 9F9FDF 1500
[ "$failed" -eq 0 ] || exit 1
