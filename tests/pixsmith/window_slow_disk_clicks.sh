#!/usr/bin/env bash
# A right click on the canvas made while Copy writes the clipboard to a slow
# disk (its flush held 1.5 s by strace's fault injection) comes in only when
# the write is done; the program was not reading the mouse when it was made,
# so no cell is painted, as on the PC.
#
#   window_slow_disk_clicks.sh PROGRAM STAGE_DIR
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../support/xsession.sh"
xsession_outer "$2" EGAVGA.BGI icon_def.ppp -- "$0" "$@"
slow_disk_check

xsession_start pixsmith slow_disk "$program"
settle
step "OK on ICONS.DAT NOT FOUND!" click 320 185
step "Add" click 463 278
step "SURE" click 294 185
step "colour 4 from the picker" click 225 309
step "cell (3, 3)" click 49 46
rest() { xdotool mousemove --window "$window" 390 200; settle; }
rest
painted=$(shot)

click 463 333  # Copy
during_write ICON.TMP click 49 46 3
[ -f ICON.TMP ] || xsession_fail "Copy wrote no ICON.TMP"
rest
[ "$(shot)" = "$painted" ] || xsession_fail "the right click made during Copy's write painted the cell"

# Clicked while the program reads the mouse, the same right click paints.
step "cell (3, 3), right button" click 49 46 3
rest
[ "$(shot)" != "$painted" ] || xsession_fail "the right click on cell (3, 3) painted nothing"

step "Quit" click 567 333
click 298 185  # YES
xsession_end
echo "PASS"
