#!/usr/bin/env bash
# A click made while hotcmd saves to a slow disk (its flush held 1.5 s by
# strace's fault injection) comes in only when the save is done; the program
# was not reading the mouse when it was made, so it is lost, as on the PC.
#
#   window_slow_disk_clicks.sh PROGRAM STAGE_DIR
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../support/xsession.sh"
xsession_outer "$2" EGAVGA.BGI hotcmd.ppp -- "$0" "$@"
slow_disk_check

# Twelve empty lines, every lamp off.
printf '\006MK-KEY' >MEROK.KEY
printf '\000%.0s' $(seq 1 24) >>MEROK.KEY
flags() { od -An -tu1 -j 19 -N 12 MEROK.KEY | tr -s ' ' | sed 's/^ //'; }
lamp_y() { echo $((26 + 20 * $1)); }

xsession_start hotcmd slow_disk "$program"
settle

step "SAVE" click 250 318
click 291 185  # YES in "Save F-Keys?"
during_write MEROK.KEY click 462 "$(lamp_y 0)"
settle

# Row 1's lamp, clicked while the program reads the mouse, switches: row 0's
# would have too.
step "the lamp of row 1" click 462 "$(lamp_y 1)"
step "SAVE" click 250 318
click 291 185  # YES
wait_written MEROK.KEY
step "EXIT" click 380 318
click 303 190  # YES in "Exit F-key Setup^   utility?"
xsession_end

got=$(flags)
[ "$got" = "0 1 0 0 0 0 0 0 0 0 0 0" ] || xsession_fail "lamps saved as: $got (row 1 on, the rest off, expected)"
echo "PASS"
