#!/usr/bin/env bash
# A pixsmith session in a real window, recorded with MEROK_RECORD, then run
# again from the recording under the scripted backend in a fresh copy of the
# starting folder: the same library, byte for byte, and the same last
# picture.
#
#   window_record_replay.sh PROGRAM STAGE_DIR
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../support/xsession.sh"
xsession_outer "$2" EGAVGA.BGI icon_def.ppp -- "$0" "$@"

record_start pixsmith "$program" EGAVGA.BGI icon_def.ppp
settle
drag() {  # a stroke over the canvas with the left button
  xdotool mousemove --window "$window" 49 46 mousedown 1
  for x in 59 69 79 89; do
    sleep 0.1
    xdotool mousemove --window "$window" "$x" 56
  done
  sleep 0.1
  xdotool mouseup 1
}
step "OK on ICONS.DAT NOT FOUND!" click 320 185
step "Add" click 463 278
step "SURE" click 294 185
step "colour 12 from the picker" click 225 329
step "a stroke" drag
step "Save" click 567 303
step "OK" click 286 185
step "Quit" click 567 333
click 298 185  # YES
xsession_end

replay_check "$program" ICONS.DAT
echo "PASS"
