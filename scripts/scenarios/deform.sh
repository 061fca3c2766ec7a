#!/usr/bin/env bash
# A deformation on the sample ring, in its maximised front view: a click picks the band, Deform >
# Taper and a drag upward taper it (the band's picked-colour pixels take another outline); Ctrl+Z
# shows the picture before the drag again and Ctrl+Y the tapered one; Space (Pick) makes the taper
# one step of the design, which Ctrl+Z then takes back to the picture before the drag.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
scenario_begin "$@"
start_program

pick_band
deform_menu 3 Taper
# The drag: upward from below the middle of the view, to the right of the ring's axis.
dx=$((VX + VW * 3 / 5))
dy=$((VY + VH * 4 / 5))
drag 1 "$dx" "$dy" 0 $((-VH / 2))
echo "Deform > Taper and a drag upward:"
wait_for 30 tapered judge_new_outline "$(shot picked)" || fail "Deform > Taper: the band did not change its outline"

press ctrl+z
echo "Ctrl+Z during Taper:"
wait_for 30 undone judge_same_view "$(shot picked)" || fail "Ctrl+Z did not give the picture before the drag"

press ctrl+y
echo "Ctrl+Y:"
wait_for 30 redone judge_same_view "$(shot tapered)" || fail "Ctrl+Y did not give the tapered picture"

press space
settle pick-again
judge_same_view "$(shot tapered)" "$(shot pick-again)" || fail "Space (Pick) changed the tapered picture"
press ctrl+z
echo "Space, then Ctrl+Z:"
wait_for 30 model-undo judge_same_view "$(shot picked)" || fail "Ctrl+Z after Pick did not take the taper back"
