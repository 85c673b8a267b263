#!/usr/bin/env bash
# Fullscreen on a display without a window manager, in a real hotcmd window
# worked with xdotool: nobody answers a request for fullscreen there, so the
# window itself covers the display, and Alt+Enter twice must give back exactly
# the picture there was. Then the same where a window manager names itself
# but refuses fullscreen: the window stays as it is, its picture whole.
#
#   alt_enter_bare_display.sh PROGRAM STAGE_DIR
set -euo pipefail
program=$(realpath "$1")
if ! command -v xprop >/dev/null; then
  echo "skipped: xprop is not installed"
  exit 77
fi
source "$(dirname "$0")/../../support/xsession.sh"
xsession_outer "$2" EGAVGA.BGI hotcmd.ppp -- "$0" "$@"

# Twelve empty lines, so that start-up shows no notice.
printf '\006MK-KEY' >MEROK.KEY
printf '\000%.0s' $(seq 1 24) >>MEROK.KEY

geometry() { xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }'; }
display_size=1024x768  # the virtual display's
# The host's pointer at one place over the picture, so that the driver's
# pointer is drawn at the same place in every picture compared.
picture() {
  xdotool mousemove --window "$window" 320 175
  settle
  shot
}
leave() {
  step "EXIT" click 380 318
  click 303 190  # YES in "Exit F-key Setup^   utility?"
  xsession_end
}

xsession_start hotcmd "$program"
settle
windowed=$(picture)
step "Alt+Enter" key alt+Return
[ "$(geometry)" = "$display_size" ] || xsession_fail "Alt+Enter left the window at $(geometry), not over the display"
step "Alt+Enter again" key alt+Return
[ "$(geometry)" = 640x350 ] || xsession_fail "the window came back at $(geometry)"
[ "$(picture)" = "$windowed" ] || xsession_fail "Alt+Enter twice did not give back the picture"
leave

MEROK_FULLSCREEN=1 xsession_start hotcmd "$program"
settle
[ "$(geometry)" = "$display_size" ] || xsession_fail "MEROK_FULLSCREEN=1 started at $(geometry)"
step "Alt+Enter after a fullscreen start" key alt+Return
[ "$(picture)" = "$windowed" ] || xsession_fail "after a fullscreen start Alt+Enter did not give the whole picture"
leave

# A window manager that names itself and lists fullscreen, but never answers.
# A client stays connected meanwhile: a display without clients resets, and
# the root window's properties go with it.
xprop -root -spy _NET_SUPPORTED >holder.txt &
holder=$!
for _ in $(seq 1 100); do
  [ -s holder.txt ] && break
  sleep 0.1
done
xprop -root -f _NET_SUPPORTING_WM_CHECK 32c -set _NET_SUPPORTING_WM_CHECK 1
xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_WM_STATE_FULLSCREEN
xprop -root _NET_SUPPORTED | grep -q _NET_WM_STATE_FULLSCREEN || xsession_fail "the root window lost its properties"
xsession_start hotcmd "$program"
settle
for press in 1 2; do
  # The picture does not change: wait out the time the program gives the
  # window manager to answer.
  key alt+Return
  sleep 1
  [ "$(picture)" = "$windowed" ] || xsession_fail "a refused fullscreen changed the picture (press $press)"
done
leave
MEROK_FULLSCREEN=1 xsession_start hotcmd "$program"
settle
[ "$(picture)" = "$windowed" ] || xsession_fail "a refused fullscreen at start changed the picture"
leave
kill "$holder"
echo "PASS"
