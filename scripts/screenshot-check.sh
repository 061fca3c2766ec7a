#!/usr/bin/env bash
# Starts the program under a private Xvfb display, takes a screenshot of the screen and checks that a
# real window was drawn (the main window's menus, toolbar, view and status bar give many colours).
# Usage: scripts/screenshot-check.sh PROGRAM OUTPUT.png
set -uo pipefail
program=$1
shot=$2
command -v Xvfb >/dev/null && command -v import >/dev/null || { echo "no Xvfb or ImageMagick"; exit 1; }

work=$(mktemp -d)
trap 'kill "$app" "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"
[ "$display" != ":" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

ORVANITE_HOME="$work/home" XDG_RUNTIME_DIR="$work" DISPLAY=$display "$program" >"$work/app.log" 2>&1 &
app=$!
sleep 3
if ! kill -0 "$app" 2>/dev/null; then echo "the program ended early:"; cat "$work/app.log"; exit 1; fi
import -display "$display" -window root "$shot" || exit 1
colours=$(convert "$shot" -format '%k' info:)
echo "screenshot $shot: $colours colours"
[ "${colours:-0}" -ge 8 ] || { echo "the screen shows no window"; exit 1; }
