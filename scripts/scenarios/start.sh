#!/usr/bin/env bash
# Starting and ending: the splash at once, the desktop registration, then a real window (menus,
# toolbars, view and status bar give many colours) whose maximised front view shows the background,
# the grid, the axes and the ring in its layers' colours. A click on the band as a user makes it draws
# the band in the picked colour and changes the status bar. A second start with another design hands
# it to the running program and ends; File > Exit leaves a profile with every setting, and the next
# starts show the window where it was, at the screen's top.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"

started=$(date +%s%N)
launch "$SAMPLE_RING"
# The splash (its dark blue band) shows while the program starts.
splash_band() { [ "$(colour_count 000064 "$1")" -ge 20000 ]; }
splash=0
for _ in $(seq 30); do
  snap early
  if splash_band "$(shot early)"; then splash=1; break; fi
  sleep 0.1
done
[ "$splash" -eq 1 ] || fail "the splash did not show"
# The time includes the screenshot that saw it; a loaded machine is given a little more than a second.
seen=$((($(date +%s%N) - started) / 1000000))
echo "splash: shown after $seen ms"
[ "$seen" -le 2000 ] || fail "the splash came later than two seconds"
for f in applications/orvanite.desktop mime/packages/orvanite-document.xml; do
  [ -s "$XDG_DATA_HOME/$f" ] || fail "the desktop registration lacks $f"
done
echo "registration: .ozd belongs to the program"

wait_started "$SAMPLE_RING"
window_shows_ring() {
  local colours failed=0
  colours=$(convert "$1" -format '%k' info:)
  echo "screenshot: $colours colours"
  [ "${colours:-0}" -ge 8 ] || { echo "  the screen shows no window"; return 1; }
  expect_colour "background" C8C8C8 $((SCREEN_W * SCREEN_H / 3)) "$1" || failed=1
  expect_colour "grid" A0A0A0 2000 "$1" || failed=1
  expect_colour "axes" 808080 1000 "$1" || failed=1
  expect_colour "band (layer 0)" 9F9FDF 1500 "$1" || failed=1
  expect_colour "stones (layer 1)" 9FDF9F 200 "$1" || failed=1
  expect_colour "profile curve (layer 2)" DFDF9F 100 "$1" || failed=1
  expect_colour "block (layer 3)" DF9F9F 100 "$1" || failed=1
  expect_colour "toolbar pictures (the disk's navy)" 000080 80 "$1" || failed=1
  expect_colour "toolbar pictures (the folder's yellow)" FFFF00 40 "$1" || failed=1
  return "$failed"
}
wait_for 30 window window_shows_ring || fail "the view does not show the sample ring"

# A click on the band: the first band pixel on the row through the middle of the screen.
row=$((SCREEN_H / 2))
x=$(convert "$(shot window)" -crop "${SCREEN_W}x1+0+$row" txt:- | grep -i '#9F9FDF' | head -n 1 | sed -E 's/^([0-9]+),.*/\1/')
[ -n "$x" ] || fail "no band pixel on row $row"
click "$x" "$row"
band_picked() {
  local after status_before status_after
  after=$(pixel_at "$x" "$row" "$1")
  echo "clicked the band at ($x, $row): #$(pixel_at "$x" "$row" "$(shot window)") before, #$after after"
  [ "${after^^}" = "FFFFFF" ] || { echo "  the clicked object is not drawn in the picked colour"; return 1; }
  expect_few "band in its layer colour after the click" 9F9FDF 100 "$1" || return 1
  expect_colour "picked objects" FFFFFF 1500 "$1" || return 1
  # The status bar (the bottom rows) shows the count now.
  status_before=$(convert "$(shot window)" -crop "300x20+0+$((SCREEN_H - 20))" -format '%#' info:)
  status_after=$(convert "$1" -crop "300x20+0+$((SCREEN_H - 20))" -format '%#' info:)
  [ "$status_before" != "$status_after" ] || { echo "  the status bar did not change"; return 1; }
}
wait_for 20 picked band_picked || fail "the click did not pick the band"
echo "the click picked the band"

# The picked design is modified now; the next part starts afresh, so that nothing asks to save it.
stop_program
start_program "$SAMPLE_RING"

# A second start with another design hands it over and ends; the running window shows it.
cp "$SAMPLE_RING" "$WORK/x.ozd"
timeout 30 "$PROGRAM" "$WORK/x.ozd" >"$WORK/second.log" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$WORK/second.log"; fail "the second start did not end well ($status)"; }
wait_until 20 "x.ozd in the running window" window_named " - x.ozd" || fail "x.ozd did not open in the running window"
echo "second start: x.ozd opened in the running window"
# The running window shows the other design now; the menus go to it.
MAIN_WINDOW=$(window_named " - x.ozd")

# Exit from the File menu as a user chooses it.
menu "&File" "E&xit"
wait_ended 30 || fail "Exit did not end the program"
profile=$(find "$XDG_CONFIG_HOME" -name '*.ini' -o -name '*.conf' | head -n 1)
[ -n "$profile" ] || fail "no profile was written"
# Every value the program writes at exit: the colours, folders and language, the zoom factor, the
# sixteen custom colours and each of the twenty layers' colour and name.
keys=(ColorBack ColorAxis ColorGrid ColorPick LanguageStrings DirDataBase DirMaterial ZoomFactor)
for i in $(seq 0 15); do keys+=("$(printf CustomColor%02d "$i")"); done
for i in $(seq 0 19); do keys+=("$(printf ColorUnPk%03d "$i")" "$(printf LayerName%03d "$i")"); done
for key in "${keys[@]}"; do
  grep -q "^$key=" "$profile" || { cat "$profile"; fail "the profile lacks $key"; }
done
echo "exit: the profile holds all ${#keys[@]} settings"

# The next starts take the window's place of the run before: on this display (no window manager, so
# no title bar) the window stays at the screen's top, start after start.
window_top() { xwininfo -id "$MAIN_WINDOW" | awk '/Absolute upper-left Y/ { print $4 }'; }
for run in second third; do
  start_program "$SAMPLE_RING"
  top=$(window_top)
  echo "the $run start after an exit: the window's top at $top"
  [ "$top" = 0 ] || fail "the $run start moved the window to $top px from the screen's top"
  menu "&File" "E&xit"
  wait_ended 30 || fail "Exit did not end the program"
done
