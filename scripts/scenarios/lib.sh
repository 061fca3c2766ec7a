# The user scenarios' library: sourced by each scenario file (see README.md beside it).
#
# A scenario runs the real program under a private Xvfb display, drives it as a user does (xdotool:
# menus by their keyboard mnemonics, keys, typing, clicks and drags) and judges what shows from
# screenshots. Nothing waits a fixed time for the program: every wait polls until what it checks
# shows, or fails when its time-out passes, so a loaded machine only makes a scenario slower.
# shellcheck shell=bash

set -uo pipefail

SCENARIOS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO_DIR=$(cd "$SCENARIOS_DIR/../.." && pwd)
SAMPLE_RING="$REPO_DIR/data/samples/ring.ozd"
CATALOGUE="$REPO_DIR/src/app/ui_catalogue.cpp"
REGIONS="$REPO_DIR/scripts/view-regions.py"
SCREEN_W=1024
SCREEN_H=768
# The longest any one wait lasts unless it says otherwise, in seconds.
WAIT_LIMIT=${WAIT_LIMIT:-60}
APP=
XVFB=
MAIN_WINDOW=

# ---- Beginning, failing, ending

# scenario_begin PROGRAM SHOT_FOLDER: checks the tools, makes the scenario's work folder ($WORK, with
# the program's own data folders in it) and starts the private display. Screenshots go to
# SHOT_FOLDER/<scenario>-<name>.png.
scenario_begin() {
  PROGRAM=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  SCENARIO=$(basename "$0" .sh)
  mkdir -p "$2"
  SHOTS="$(cd "$2" && pwd)/$SCENARIO"
  [ -x "$PROGRAM" ] || { echo "no program $PROGRAM"; exit 1; }
  local tool
  for tool in Xvfb xdotool xwininfo import convert compare; do
    command -v "$tool" >/dev/null || { echo "no $tool"; exit 1; }
  done
  WORK=$(mktemp -d)
  trap scenario_end EXIT
  # No key repeat: this bare server reports each repeat of a held key as a release and a new press,
  # which the program cannot tell from a user pressing TAB again. No reset when the last client goes
  # (the program at its Exit, each screenshot and xdotool call): a program starting while the server
  # resets finds no display.
  Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset -ardelay 60000 3>"$WORK/display" \
    2>"$WORK/xvfb.log" &
  XVFB=$!
  wait_until 10 "the display starts" test -s "$WORK/display" || { cat "$WORK/xvfb.log"; exit 1; }
  DISPLAY=":$(cat "$WORK/display")"
  export DISPLAY
  # The program's own folders: settings, desktop registration, the single-instance socket.
  mkdir -p "$WORK/home" "$WORK/data" "$WORK/config" "$WORK/run"
  chmod 700 "$WORK/run"
  export ORVANITE_HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_DATA_HOME="$WORK/data" \
    XDG_CONFIG_HOME="$WORK/config"
}

scenario_end() {
  [ -n "$APP" ] && kill "$APP" 2>/dev/null
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}

# fail TEXT: ends the scenario as failed (the program's output goes with it).
fail() {
  echo "  FAILED: $*"
  if [ -s "$WORK/app.log" ]; then
    echo "  the program's output:"
    tail -n 20 "$WORK/app.log" | sed 's/^/    /'
  fi
  exit 1
}

# ---- Waiting

# wait_until SECONDS WHAT COMMAND...: polls COMMAND (quietly) until it succeeds; false, with a
# message naming WHAT, when SECONDS pass first.
wait_until() {
  local limit=$1 what=$2 deadline
  shift 2
  deadline=$(($(date +%s) + limit))
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    [ "$(date +%s)" -lt "$deadline" ] || { echo "  waited ${limit} s in vain: $what"; return 1; }
    sleep 0.2
  done
}

# shot NAME: the path of screenshot NAME of this scenario.
shot() { echo "$SHOTS-$1.png"; }

# snap NAME: takes screenshot NAME now.
snap() { import -display "$DISPLAY" -window root "$(shot "$1")" 2>/dev/null; }

# wait_for SECONDS NAME JUDGE [ARGUMENTS...]: takes screenshot NAME until JUDGE ARGUMENTS... SHOT
# (the screenshot's path last) succeeds on a screen that has stopped changing (the next screenshot
# is the same), then prints the judge's words. On time-out it prints the last words and is false.
# A screenshot that passed is thus a steady picture, fit to compare later ones with.
wait_for() {
  local limit=$1 name=$2 deadline out path again
  shift 2
  path=$(shot "$name")
  again="$WORK/again.png"
  deadline=$(($(date +%s) + limit))
  while :; do
    snap "$name"
    if out=$("$@" "$path" 2>&1); then
      sleep 0.3
      import -display "$DISPLAY" -window root "$again" 2>/dev/null
      if [ "$(compare -metric AE "$path" "$again" null: 2>&1)" = 0 ]; then
        [ -n "$out" ] && echo "$out"
        return 0
      fi
    fi
    if [ "$(date +%s)" -ge "$deadline" ]; then
      [ -n "$out" ] && echo "$out"
      echo "  waited ${limit} s in vain for $name (see $path)"
      return 1
    fi
    sleep 0.3
  done
}

# settle NAME [SECONDS]: takes screenshot NAME once the screen has stopped changing.
settle() { wait_for "${2:-$WAIT_LIMIT}" "$1" true; }

# ---- The program

# launch DESIGN: starts the program on DESIGN (a path) and returns at once; $APP is its process.
launch() {
  "$PROGRAM" "$1" >>"$WORK/app.log" 2>&1 &
  APP=$!
}

running() { [ -n "$APP" ] && kill -0 "$APP" 2>/dev/null; }

# window_named TEXT: the first visible window whose name holds TEXT (its id on output).
window_named() {
  local id
  id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
  [ -n "$id" ] && echo "$id"
}

# splash_shows: the splash window is on the screen.
splash_shows() {
  local id
  for id in $(xdotool search --onlyvisible --classname orvanite 2>/dev/null); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_SPLASH && return 0
  done
  return 1
}
no_splash() { ! splash_shows; }

# wait_started DESIGN: waits until the program's window shows DESIGN (its file name in the title),
# the splash has gone and the screen is steady, then gives the window the keyboard.
wait_started() {
  local name
  name=$(basename "$1")
  wait_until "$WAIT_LIMIT" "a window of $name" window_named " - $name" ||
    { running || fail "the program ended early"; fail "the window did not show $name"; }
  MAIN_WINDOW=$(window_named " - $name")
  wait_until "$WAIT_LIMIT" "the splash closes" no_splash || fail "the splash stays"
  focus_main || fail "the main window takes no keyboard focus"
  settle started >/dev/null || fail "the screen does not come to rest"
  running || fail "the program ended early"
}

# start_program [DESIGN]: launch, then wait_started (the sample ring unless DESIGN is given).
start_program() {
  launch "${1:-$SAMPLE_RING}"
  wait_started "${1:-$SAMPLE_RING}"
}

# start_new_design: starts on a name that does not exist yet, which opens as a new, empty design.
start_new_design() {
  mkdir -p "$WORK/new"
  start_program "$WORK/new/design.ozd"
}

# add_circle: Curve > Circle and Enter in its dialog (a circle about the origin).
add_circle() {
  menu "C&urve" "C&ircle"
  wait_window "Circle" 30 || fail "Curve > Circle: no dialog"
  press Return
  wait_window_gone "Circle" || fail "Curve > Circle: the dialog stays"
}

# stop_program: ends the program at once (nothing is saved, nothing asks).
stop_program() {
  [ -n "$APP" ] || return 0
  kill "$APP" 2>/dev/null
  wait "$APP" 2>/dev/null
  APP=
}

# wait_ended [SECONDS]: waits until the program has ended by itself.
wait_ended() {
  wait_until "${1:-$WAIT_LIMIT}" "the program ends" eval '! running' || return 1
  wait "$APP" 2>/dev/null
  APP=
}

# ---- Keyboard, menus, mouse

focused_is_main() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$MAIN_WINDOW" ]; }

# focus_main: gives the main window the keyboard, as a window manager does for the window a user
# turns to (this display has none; the toolkit takes a window as active only once it has the focus).
# With KEYBOARD_ALONE=1 (a scenario that works by keyboard alone) it gives nothing: it waits until
# the program has given its window the keyboard itself.
focus_main() {
  if [ "${KEYBOARD_ALONE:-0}" = 1 ]; then
    wait_until 10 "the main window has the keyboard" focused_is_main
    return
  fi
  local deadline=$(($(date +%s) + 10))
  while :; do
    xdotool windowfocus --sync "$MAIN_WINDOW" 2>/dev/null
    sleep 0.2
    focused_is_main && return 0
    [ "$(date +%s)" -lt "$deadline" ] || return 1
  done
}

# press KEY...: key presses (xdotool names: Return, Tab, ctrl+a, w, ...), at a hand's pace.
press() { xdotool key --delay 80 "$@"; }

# type_text TEXT: types TEXT into the control that has the keyboard.
type_text() { xdotool type --delay 40 -- "$1"; }

# open_menus: the number of open popup menus (the program's visible override-redirect windows).
open_menus() {
  local id n=0
  for id in $(xdotool search --onlyvisible --classname orvanite 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q "Override Redirect State: yes" && n=$((n + 1))
  done
  echo "$n"
}
menus_open() { [ "$(open_menus)" -ge "$1" ]; }
menus_closed() { [ "$(open_menus)" -eq 0 ]; }

# menu TITLE ITEM [ITEM...]: chooses a menu item by keyboard, as the menu table spells the texts
# ("&View" "F&ast Shading"; "&View" "Zoom View" "All"): Alt and the bar menu's mnemonic, then each
# item's own mnemonic, or the arrow keys for one without (see menu_keys.py). Waits until each menu
# has opened before the next key, and until the menus have closed at the end.
menu() {
  local keys level=0 line
  keys=$("$SCENARIOS_DIR/menu_keys.py" "$CATALOGUE" "$@" 2>"$WORK/menu.err") || fail "menu $*: $(cat "$WORK/menu.err")"
  echo "menu: $* (keys: $(echo "$keys" | awk '{ printf "%s%s", (NR > 1 ? ", " : ""), ($1 == "Down" ? "Down x" (NF - 1) " " $NF : $0) }'))"
  menus_closed || { press Escape Escape; wait_until 10 "the menus close" menus_closed; }
  while IFS= read -r line; do
    if [ "$level" -eq 0 ]; then
      # The bar takes Alt and a letter only while the main window is the active one; a press that
      # came too early is made again.
      local tries
      for tries in 1 2 3; do
        # A window the toolkit took as inactive while it kept the focus gets it anew.
        [ "$tries" -eq 1 ] || xdotool windowfocus --sync "$(xwininfo -root | awk '/Window id:/ { print $4 }')" 2>/dev/null
        focus_main || fail "the main window takes no keyboard focus"
        # shellcheck disable=SC2086
        press $line
        wait_until 10 "the menu $1 opens" menus_open 1 && break
        [ "$tries" -lt 3 ] && [ "${KEYBOARD_ALONE:-0}" != 1 ] || fail "the menu $1 did not open"
      done
    else
      # shellcheck disable=SC2086
      press $line
      if [ "$level" -lt $(($# - 1)) ]; then
        wait_until 10 "the submenu ${!level} opens" menus_open $((level + 1)) || fail "the submenu did not open"
      fi
    fi
    level=$((level + 1))
  done <<<"$keys"
  wait_until 10 "the menus close" menus_closed || fail "menu $*: the menus stay open"
}

# click X Y [BUTTON]: pressed and released as a hand does, not in the same instant.
click() { xdotool mousemove "$1" "$2" sleep 0.3 mousedown "${3:-1}" sleep 0.15 mouseup "${3:-1}"; }
# instant_click X Y [BUTTON]: pressed and released in the same instant (a script's click, a short tap).
instant_click() { xdotool mousemove "$1" "$2" sleep 0.3 click "${3:-1}"; }

# drag BUTTON X Y DX DY [KEY]: a drag of BUTTON from (X, Y) by (DX, DY) in five steps; with KEY
# (e.g. Tab) held from before the press until after the release.
drag() {
  local button=$1 x=$2 y=$3 dx=$4 dy=$5 key=${6:-} steps=() i
  for i in 1 2 3 4 5; do steps+=(mousemove $((x + dx * i / 5)) $((y + dy * i / 5)) sleep 0.1); done
  if [ -n "$key" ]; then
    xdotool keydown "$key" sleep 0.3 mousemove "$x" "$y" sleep 0.2 mousedown "$button" sleep 0.2 "${steps[@]}" \
      sleep 0.3 mouseup "$button" sleep 0.2 keyup "$key"
  else
    xdotool mousemove "$x" "$y" sleep 0.2 mousedown "$button" sleep 0.2 "${steps[@]}" sleep 0.3 mouseup "$button"
  fi
}

# wait_window NAME [SECONDS]: waits until a window whose name holds NAME shows and sets WINDOW, X, Y,
# WIDTH and HEIGHT from it.
wait_window() {
  wait_until "${2:-$WAIT_LIMIT}" "a window \"$1\"" window_named "$1" || return 1
  WINDOW=$(window_named "$1")
  eval "$(xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
}

no_window_named() { ! window_named "$1"; }

# text_bands SHOT X Y W H: the bands of rows with dark (text) pixels in the area, top first, one a
# line as "TOP BOTTOM LEFT RIGHT" in screen pixels.
text_bands() {
  /usr/bin/python3 - "$@" <<'PY'
import subprocess, sys
import numpy as np
shot, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
raw = subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "gray:-"],
                     capture_output=True, check=True).stdout
dark = np.frombuffer(raw, np.uint8).reshape(h, w) < 100
rows = dark.any(axis=1)
top = None
for r in range(h + 1):
    on = r < h and rows[r]
    if on and top is None:
        top = r
    elif not on and top is not None:
        cols = np.nonzero(dark[top:r].any(axis=0))[0]
        print(y + top, y + r - 1, x + cols[0], x + cols[-1])
        top = None
PY
}

# wait_window_gone NAME [SECONDS]
wait_window_gone() { wait_until "${2:-$WAIT_LIMIT}" "the window \"$1\" closes" no_window_named "$1"; }

# ---- Judges of screenshots (the screenshot last, so that wait_for can give it)

# colour_count COLOUR SHOT [AREA]: the pixels of one colour (RRGGBB), in AREA (WxH+X+Y) if given.
colour_count() {
  local n
  if [ -n "${3:-}" ]; then
    n=$(convert "$2" -crop "$3" +repage -format %c histogram:info:- | grep -i "#$1\b" | head -n 1 | sed -E 's/^ *([0-9]+):.*/\1/')
  else
    n=$(convert "$2" -format %c histogram:info:- | grep -i "#$1\b" | head -n 1 | sed -E 's/^ *([0-9]+):.*/\1/')
  fi
  echo "${n:-0}"
}

# expect_colour WHAT COLOUR LEAST SHOT: at least LEAST pixels of COLOUR.
expect_colour() {
  local n
  n=$(colour_count "$2" "$4")
  echo "$1 (#$2): $n pixels"
  [ "$n" -ge "$3" ] || { echo "  expected at least $3"; return 1; }
}

# expect_few WHAT COLOUR MOST SHOT: fewer than MOST pixels of COLOUR.
expect_few() {
  local n
  n=$(colour_count "$2" "$4")
  echo "$1 (#$2): $n pixels"
  [ "$n" -lt "$3" ] || { echo "  expected fewer than $3"; return 1; }
}

# pixel_at X Y SHOT: the colour (RRGGBB) of one pixel.
pixel_at() { convert "$3" -crop "1x1+$1+$2" -format '%[hex:p{0,0}]' info:; }

# pixels_changed BEFORE AFTER [AREA]: how many pixels differ (in AREA if given).
pixels_changed() {
  if [ -n "${3:-}" ]; then
    convert "$1" -crop "$3" +repage "$WORK/a.png"
    convert "$2" -crop "$3" +repage "$WORK/b.png"
    compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1 | sed -E 's/^([0-9]+).*/\1/'
  else
    compare -metric AE "$1" "$2" null: 2>&1 | sed -E 's/^([0-9]+).*/\1/'
  fi
}

# colour_box COLOUR SHOT: the bounding box (WxH+X+Y) of the pixels of COLOUR.
colour_box() { convert "$2" -fill black +opaque "#$1" -format %@ info:; }

# changed_in AREA LEAST BEFORE SHOT: at least LEAST pixels of AREA differ between BEFORE and SHOT.
changed_in() {
  local n
  n=$(pixels_changed "$3" "$4" "$1")
  echo "  $n pixels changed in $1"
  [ "${n:-0}" -ge "$2" ]
}

# pick_profile SHOT: in the view VIEW (WxH+X+Y) of SHOT, clicks the sample ring's profile curve (its
# yellow layer colour) on the first of its pixels on the row through its middle, and waits for the
# picture "profile-picked" that shows it picked (white). Sets VX VY (the view's corner) and PW PH PX
# PY (the profile's box within the view).
pick_profile() {
  local box row px
  read -r _ _ VX VY <<<"$(echo "$VIEW" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
  box=$(convert "$1" -crop "$VIEW" +repage -fill black +opaque "#DFDF9F" -format %@ info:)
  echo "the profile: $box (in the view)"
  read -r PW PH PX PY <<<"$(echo "$box" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
  { [ "${PW:-0}" -ge 10 ] && [ "${PH:-0}" -ge 10 ]; } || fail "the profile curve does not show"
  row=$((VY + PY + PH / 2))
  px=$(/usr/bin/python3 - "$1" "$((VX + PX))" "$row" "$PW" <<'PY'
import subprocess, sys
path, x0, row, width = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
line = subprocess.run(["convert", path, "-crop", f"{width + 1}x1+{x0}+{row}", "+repage", "txt:-"],
                      capture_output=True, text=True, check=True).stdout
for entry in line.splitlines()[1:]:
    where, _, rest = entry.partition(":")
    if "#DFDF9F" in rest.upper():
        print(x0 + int(where.split(",")[0]))
        break
else:
    sys.exit(1)
PY
  ) || fail "no profile pixel on its middle row"
  echo "a click on the profile at ($px, $row)"
  click "$px" "$row"
  wait_for 30 profile-picked profile_shows_picked || fail "the click did not pick the profile"
}
profile_shows_picked() { expect_colour "the picked profile (white)" FFFFFF $((PH / 2)) "$1"; }

# gold_tones AREA SHOT: pixels of gold tones in AREA (hues of 20 to 52 degrees with some colour; the
# profile curve's yellow lies at 60).
gold_tones() {
  convert "$2" -crop "$1" +repage -colorspace HSL -format %c histogram:info:- |
    awk -F'[(,)%]+' '{ if ($2 >= 20 && $2 <= 52 && $3 >= 25 && $4 >= 15 && $4 <= 85) n += $1 } END { print n + 0 }'
}

# The view areas (scripts/view-regions.py): the regions of the background colour.
# judge_four SHOT: four view areas in the layout's places, grid in the axis views only.
judge_four() { "$REGIONS" four "$1"; }
# judge_shaded BEFORE AFTER: the lower left view is shaded, the others unchanged.
judge_shaded() { "$REGIONS" shaded "$1" "$2"; }
# judge_changed WHICH BEFORE AFTER: only view WHICH (tl, tr, bl, br) changed; it shows grid lines.
judge_changed() { "$REGIONS" changed "$1" "$2" "$3"; }
# judge_active WHICH SHOT: view WHICH is the active one (its title bar alone is highlighted).
judge_active() { "$REGIONS" active "$1" "$2"; }
# view_point WHICH SHOT FX FY: prints the screen point "X Y" at the fractions FX, FY of view WHICH.
view_point() { "$REGIONS" point "$1" "$2" "$3" "$4"; }
# view_box SHOT: prints the one view area of a maximised view as WxH+X+Y.
view_box() { "$REGIONS" box "$1"; }
# judge_shades AREA LEAST SHOT: AREA shows at least LEAST shades of the band's blue (a shaded band).
judge_shades() { "$REGIONS" shades "$1" "$2" "$3"; }

# ---- The sample ring's band

# pick_band: the maximised view's area of screenshot "start" in VIEW (and VW, VH, VX, VY), then a
# click on the band (the first band pixel on the row through the middle of the view, BAND_X,
# BAND_Y) and a wait until it shows picked (screenshot "picked").
pick_band() {
  settle start
  VIEW=$(view_box "$(shot start)") || fail "no view area in the start picture"
  # shellcheck disable=SC2034  # the scenario measures in the view's size and place
  read -r VW VH VX VY <<<"$(echo "$VIEW" | sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/')"
  echo "the view: $VIEW"
  BAND_Y=$((VY + VH / 2))
  BAND_X=$(convert "$(shot start)" -crop "${SCREEN_W}x1+0+$BAND_Y" txt:- | grep -i '#9F9FDF' | head -n 1 | sed -E 's/^([0-9]+),.*/\1/')
  [ -n "$BAND_X" ] || fail "no band pixel on row $BAND_Y"
  click "$BAND_X" "$BAND_Y"
  wait_for 30 picked band_picked || fail "the click did not pick the band"
}
band_picked() {
  echo "clicked the band at ($BAND_X, $BAND_Y): #$(pixel_at "$BAND_X" "$BAND_Y" "$1") now"
  expect_few "band in its layer colour" 9F9FDF 100 "$1" || return 1
  expect_colour "picked band" FFFFFF 1500 "$1"
}

# judge_new_outline BEFORE SHOT: the picked band drawn in VIEW with another outline than in BEFORE,
# and still as much of it.
judge_new_outline() {
  local before after moved
  before=$(convert "$1" -crop "$VIEW" +repage -fill black +opaque "#FFFFFF" -format %@ info:)
  after=$(convert "$2" -crop "$VIEW" +repage -fill black +opaque "#FFFFFF" -format %@ info:)
  moved=$(pixels_changed "$1" "$2" "$VIEW")
  echo "picked pixels' box: $before before, $after now; $moved pixels of the view changed"
  [ "$(colour_count FFFFFF "$2" "$VIEW")" -ge 1500 ] || { echo "  too little of the band in the picked colour"; return 1; }
  [ "$before" != "$after" ] || { echo "  the band's outline is the same"; return 1; }
  [ "${moved:-0}" -ge 500 ] || { echo "  too little of the view changed"; return 1; }
}

# judge_same_view BEFORE SHOT: VIEW shows what it showed in BEFORE, to within a few pixels.
judge_same_view() {
  local n
  n=$(pixels_changed "$1" "$2" "$VIEW")
  echo "the view: $n pixels differ from $(basename "$1")"
  [ "${n:-999999}" -le 20 ]
}

# deform_menu N NAME: the N-th deformation of the Deform menu by keyboard (1 Bend, 2 Bend (Two
# sides), 3 Taper, ...). The deformations have no mnemonics, and the arrow keys pass over the menu's
# disabled items, so counting Down from the menu's first item lands wherever the enabled items are:
# the count starts at "Flip &90" instead, the submenu just above the deformations (its mnemonic opens
# it, Escape closes it again with it chosen).
deform_menu() {
  local downs=() i
  for ((i = 0; i < $1; i++)); do downs+=(Down); done
  focus_main || fail "the main window takes no keyboard focus"
  press alt+d
  wait_until 10 "the menu Deform opens" menus_open 1 || fail "the menu Deform did not open"
  press 9
  wait_until 10 "the submenu Flip 90 opens" menus_open 2 || fail "the submenu Flip 90 did not open"
  press Escape
  wait_until 10 "the submenu Flip 90 closes" menus_open_exactly 1 || fail "the submenu Flip 90 did not close"
  press "${downs[@]}" Return
  wait_until 10 "the menus close" menus_closed || fail "Deform > $2: the menus stay open"
}
menus_open_exactly() { [ "$(open_menus)" -eq "$1" ]; }
