#!/usr/bin/env bash
# The real hotcmd in a real window on a virtual display, worked with xdotool
# as a user would: type a command line into row 2, save it, leave. The key
# file must then hold exactly that line.
#
#   window_edit_save_exit.sh PROGRAM STAGE_DIR
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../support/xsession.sh"
xsession_outer "$2" EGAVGA.BGI hotcmd.ppp -- "$0" "$@"

# The key file with a six-character line 3 and everything else empty or 0.
key_file_with_line3() {
  printf '\006MK-KEY\000\000\006%s' "$1"
  printf '\000%.0s' $(seq 1 21)
}

# Twelve empty lines, so that start-up shows no notice.
printf '\006MK-KEY' >MEROK.KEY
printf '\000%.0s' $(seq 1 24) >>MEROK.KEY

xsession_start hotcmd "$program"
settle
step "click in the field of row 2 (F03)" click 300 66
step "typing" type_text 'dir /w'
step "Enter" key Return
step "SAVE" click 250 318
step "YES in Save F-Keys?" click 291 185
step "EXIT" click 380 318
click 303 190  # YES in "Exit F-key Setup^   utility?"
xsession_end

key_file_with_line3 'dir /w' >expected.key
if ! cmp -s MEROK.KEY expected.key; then
  echo "MEROK.KEY:"; od -c MEROK.KEY
  echo "expected:"; od -c expected.key
  xsession_fail "the key file does not hold the typed line"
fi
echo "PASS"
