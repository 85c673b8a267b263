#!/usr/bin/env bash
# Two hotcmd windows side by side under a window manager that gives the focus
# on a click (openbox), each in a folder of its own, clicked in turn: the
# click that brings a window the focus is a click of the program's too, so
# every click on a lamp switches it.
#
#   window_focus_clicks.sh PROGRAM STAGE_DIR
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../support/xsession.sh"
if ! command -v openbox >/dev/null; then
  echo "skipped: openbox is not installed"
  exit 77
fi
XSESSION_SCREEN=1400x500x24 xsession_outer "$2" EGAVGA.BGI hotcmd.ppp -- "$0" "$@"

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null' EXIT
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# Twelve empty lines, every lamp off, in each folder.
for side in left right; do
  mkdir "$side"
  cp EGAVGA.BGI hotcmd.ppp "$side/"
  printf '\006MK-KEY' >"$side/MEROK.KEY"
  printf '\000%.0s' $(seq 1 24) >>"$side/MEROK.KEY"
done
flags() { od -An -tu1 -j 19 -N 12 "$1/MEROK.KEY" | tr -s ' ' | sed 's/^ //'; }
lamp_y() { echo $((26 + 20 * $1)); }

cd left
xsession_start hotcmd "$program"
left_window=$window left_pid=$xsession_pid
cd ../right
MEROK_SCALE=1 MEROK_ASPECT=off MEROK_MUTE=1 "$program" &
right_pid=$!
right_window=$(timeout 20 xdotool search --sync --all --pid "$right_pid" --name '^hotcmd$' | head -n 1) ||
  xsession_fail "no second hotcmd window"
cd ..
xdotool windowmove --sync "$left_window" 0 0
xdotool windowmove --sync "$right_window" 700 0

on() {  # left|right: the window the next steps work on
  if [ "$1" = left ]; then
    window=$left_window xsession_pid=$left_pid
  else
    window=$right_window xsession_pid=$right_pid
  fi
}
on right
settle
on left
settle

# Each click goes to the window that does not have the focus. The pointer
# is brought over the lamp first: the picture must change by the click.
for row in 0 1 2; do
  for side in left right; do
    on "$side"
    xdotool mousemove --window "$window" 462 "$(lamp_y "$row")"
    settle
    step "the lamp of row $row in the $side window" xdotool click 1
  done
done

for side in left right; do
  on "$side"
  step "SAVE in the $side window" click 250 318
  step "YES in Save F-Keys?" click 291 185
  step "EXIT" click 380 318
  click 303 190  # YES in "Exit F-key Setup^   utility?"
  xsession_end
done

for side in left right; do
  got=$(flags "$side")
  [ "$got" = "1 1 1 0 0 0 0 0 0 0 0 0" ] || xsession_fail "$side window: lamps saved as: $got (rows 0 to 2 on expected)"
done
echo "PASS"
