#!/usr/bin/env bash
# A hotcmd session in a real window, recorded with MEROK_RECORD, then run
# again from the recording under the scripted backend in a fresh copy of the
# starting folder: the same key file, byte for byte, and the same last
# picture.
#
#   window_record_replay.sh PROGRAM STAGE_DIR
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../support/xsession.sh"
xsession_outer "$2" EGAVGA.BGI hotcmd.ppp -- "$0" "$@"

record_start hotcmd "$program" EGAVGA.BGI hotcmd.ppp
settle
step "OK on the not-found notice" click 320 190
step "the field of row 2" click 300 66
step "typing" type_text 'dir /x'
step "Backspace" key BackSpace
step "typing" type_text 'w'
step "Enter" key Return
step "the lamp of row 0" click 462 26
step "SAVE" click 250 318
step "YES in Save F-Keys?" click 291 185
step "EXIT" click 380 318
click 303 190  # YES in "Exit F-key Setup^   utility?"
xsession_end

replay_check "$program" MEROK.KEY
echo "PASS"
