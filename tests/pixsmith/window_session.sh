#!/usr/bin/env bash
# The real pixsmith in a real window under a virtual X server: start without
# a library, add an icon, paint three cells, save, quit; then the library
# file must hold that one icon. Usage: window_session.sh PIXSMITH STAGE_DIR
# Exit code 77 (skipped) when xvfb-run or xdotool is missing.
set -u

program=$1
stage=$2

for tool in xvfb-run xdotool od; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$stage/EGAVGA.BGI" "$stage/icon_def.ppp" "$work/" || exit 1

# Runs inside the virtual X server. Window pixels are screen pixels
# (scale 1, no aspect stretch). Every box waits about 0.4 s before it reads
# the mouse and most buttons pause about 0.3 s after acting, so each step
# waits a little longer than that.
cat >"$work/session.sh" <<'SESSION'
set -u
cd "$1"
MEROK_SCALE=1 MEROK_ASPECT=off MEROK_MUTE=1 "$2" &
pid=$!
win=$(timeout 20 xdotool search --sync --name pixsmith | head -n 1)
if [ -z "$win" ]; then
  echo "no pixsmith window"
  kill "$pid" 2>/dev/null
  exit 1
fi
sleep 2
click() {  # x y [button]
  xdotool mousemove --window "$win" "$1" "$2" click "${3:-1}"
  sleep 1
}
click 320 185        # OK on "ICONS.DAT NOT FOUND!"
click 463 278        # Add
click 294 185        # SURE
click 225 309        # colour 4 from the picker
click 49 46          # cell (3, 3)
click 59 46          # cell (4, 3)
click 69 56 3        # cell (5, 4), right button: colour 2 on colour 2
click 225 329        # colour 12
click 369 266        # cell (35, 25)
click 567 303        # Save
click 286 185        # OK
click 567 333        # Quit
click 298 185        # YES
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
  echo "pixsmith did not end after Quit"
  kill "$pid"
  exit 1
fi
wait "$pid"
SESSION

xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/session.sh" "$work" "$program"
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: the session ended with status $status"
  exit 1
fi

library="$work/ICONS.DAT"
if [ ! -f "$library" ]; then
  echo "FAIL: no ICONS.DAT was written"
  exit 1
fi
size=$(stat -c %s "$library")
if [ "$size" -ne 512 ]; then
  echo "FAIL: ICONS.DAT holds $size bytes, not 512"
  exit 1
fi
byte() { od -An -tu1 -j "$1" -N1 "$library" | tr -d ' '; }
fail=0
expect() {  # offset value what
  local got
  got=$(byte "$1")
  if [ "$got" != "$2" ]; then
    echo "FAIL: $3: byte $1 is $got, not $2"
    fail=1
  fi
}
# Header: width - 1 and height - 1.
expect 0 34 "width word"
expect 1 0 "width word"
expect 2 24 "height word"
expect 3 0 "height word"
# Row r's chunk of plane p starts at 4 + (4r + 3 - p) * 5. Row 2: pixels 2
# and 3 in colour 4 (plane 2), the rest of the byte in colour 2 (plane 1).
expect 49 48 "row 2, plane 2"
expect 54 207 "row 2, plane 1"
# Row 3 stays colour 2: pixel 4 was painted with the right button.
expect 74 255 "row 3, plane 1"
# Row 24: pixel 34 in colour 12 (planes 3 and 2), pixels 32 and 33 colour 2.
expect 488 32 "row 24, plane 3"
expect 493 32 "row 24, plane 2"
expect 498 192 "row 24, plane 1"
expect 503 0 "row 24, plane 0"
if [ "$fail" -ne 0 ]; then
  exit 1
fi
echo "PASS: ICONS.DAT holds the painted icon"
