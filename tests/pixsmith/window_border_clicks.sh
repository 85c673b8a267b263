#!/usr/bin/env bash
# pixsmith in a window taller than its picture: a click on the black border
# below the picture, under Copy or under Quit, does nothing (the pointer
# stops at the picture's edge, over those buttons, but the click is not the
# program's).
#
#   window_border_clicks.sh PROGRAM STAGE_DIR
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../support/xsession.sh"
xsession_outer "$2" EGAVGA.BGI icon_def.ppp -- "$0" "$@"

xsession_start pixsmith "$program"
settle
# 640 x 450: the 640 x 350 picture with a border of 50 above and below.
xdotool windowsize --sync "$window" 640 450
settle
top=50
pclick() { click "$1" $(($2 + top)) "${3:-1}"; }  # at a picture position
step "OK on ICONS.DAT NOT FOUND!" pclick 320 185
step "Add" pclick 463 278
step "SURE" pclick 294 185
rest() { xdotool mousemove --window "$window" 390 $((200 + top)); settle; }
rest
before=$(shot)

click 463 440  # below Copy
sleep 1
[ ! -e ICON.TMP ] || xsession_fail "a click below the picture under Copy wrote ICON.TMP"
click 567 440  # below Quit
sleep 1
rest
[ "$(shot)" = "$before" ] || xsession_fail "a click below the picture under Quit changed the screen"

pclick 463 333  # Copy itself
sleep 1
[ -e ICON.TMP ] || xsession_fail "Copy wrote no ICON.TMP"
step "Quit" pclick 567 333
pclick 298 185  # YES
xsession_end
echo "PASS"
