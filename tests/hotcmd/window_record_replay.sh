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

mkdir start && cp EGAVGA.BGI hotcmd.ppp start/
export MEROK_RECORD=$PWD/session.txt MEROK_SHOT=$PWD/window.png
xsession_start hotcmd "$program"
unset MEROK_RECORD MEROK_SHOT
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

echo "--- the recording:"
cat session.txt
head -n 1 session.txt | grep -q '^# hotcmd, recorded [0-9-]* [0-9:]*$' || xsession_fail "the first line does not name the program and the date"
cd start
code=0
MEROK_SCRIPT=../session.txt MEROK_SHOT=../replay.png "$program" || code=$?
[ "$code" -eq 0 ] || xsession_fail "the replay ended with exit code $code"
cmp ../MEROK.KEY MEROK.KEY || xsession_fail "the replay wrote another key file"
cmp ../window.png ../replay.png || xsession_fail "the replay's last picture differs"
echo "PASS"
