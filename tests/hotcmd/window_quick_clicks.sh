#!/usr/bin/env bash
# Quick clicks in a real hotcmd window, worked with xdotool: a click that
# comes while the program is not reading the mouse (a box's opening pause, a
# lamp's cue, an open command-line field) is lost, as on the PC; a click
# while it reads the mouse acts once, however fast.
#
#   window_quick_clicks.sh PROGRAM STAGE_DIR
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../support/xsession.sh"
xsession_outer "$2" EGAVGA.BGI hotcmd.ppp -- "$0" "$@"

# Twelve empty lines, every lamp off.
printf '\006MK-KEY' >MEROK.KEY
printf '\000%.0s' $(seq 1 24) >>MEROK.KEY
flags() { od -An -tu1 -j 19 -N 12 MEROK.KEY | tr -s ' ' | sed 's/^ //'; }
lamp_y() { echo $((26 + 20 * $1)); }

xsession_start hotcmd "$program"
settle

step "a fast click on the lamp of row 0" click 462 "$(lamp_y 0)"
step "a double click on the lamp of row 1" double_click 462 "$(lamp_y 1)"

# The field of row 2 reads keys only: a click on its lamp meanwhile is lost.
step "the field of row 2" click 300 66
click 462 "$(lamp_y 2)"
sleep 1
step "Enter" key Return

# A double click on SAVE: the second click falls into the box's opening
# pause and must not answer it. The box stays open (as a single click shows
# it later) and nothing is written until YES.
inode=$(stat -c %i MEROK.KEY)
step "a double click on SAVE" double_click 250 318
sleep 1
box_after_double_click=$(shot)
[ "$(stat -c %i MEROK.KEY)" = "$inode" ] || xsession_fail "the double click on SAVE saved without a YES"
step "CANCEL in Save F-Keys?" click 337 185
[ "$(stat -c %i MEROK.KEY)" = "$inode" ] || xsession_fail "CANCEL saved the key file"

step "SAVE" click 250 318
[ "$(shot)" = "$box_after_double_click" ] || xsession_fail "the double click on SAVE did not leave the box open"
step "YES in Save F-Keys?" click 291 185
[ "$(stat -c %i MEROK.KEY)" != "$inode" ] || xsession_fail "YES did not save"
step "EXIT" click 380 318
click 303 190  # YES in "Exit F-key Setup^   utility?"
xsession_end

got=$(flags)
[ "$got" = "1 1 0 0 0 0 0 0 0 0 0 0" ] || xsession_fail "lamps saved as: $got (row 0 and row 1 on, the rest off, expected)"
echo "PASS"
