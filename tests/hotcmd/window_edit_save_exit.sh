#!/usr/bin/env bash
# The real hotcmd in a real window on a virtual display, worked with xdotool
# as a user would: type a command line into row 2, save it, leave. The key
# file must then hold exactly that line.
#
#   window_edit_save_exit.sh PROGRAM STAGE_DIR
#
# Exit code 77 (skipped) when xvfb-run, xdotool or xwd is missing.
set -euo pipefail

program=$(realpath "$1")
stage=$(realpath "$2")
self=$(realpath "$0")

if [ "${3:-}" != "--inside" ]; then
  for tool in xvfb-run xdotool xwd; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp "$stage/EGAVGA.BGI" "$stage/hotcmd.ppp" "$work/"
  cd "$work"
  status=0
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$self" "$program" "$stage" --inside || status=$?
  exit "$status"
fi

# ---- On the virtual display, in the work directory ----

# The key file with a six-character line 3 and everything else empty or 0.
key_file_with_line3() {
  printf '\006MK-KEY\000\000\006%s' "$1"
  printf '\000%.0s' $(seq 1 21)
}

# Twelve empty lines, so that start-up shows no notice.
printf '\006MK-KEY' >MEROK.KEY
printf '\000%.0s' $(seq 1 24) >>MEROK.KEY

# One screen pixel is one window pixel.
MEROK_SCALE=1 MEROK_ASPECT=off MEROK_MUTE=1 "$program" &
pid=$!

fail() {
  echo "FAIL: $*"
  kill "$pid" 2>/dev/null || true
  exit 1
}

window=$(timeout 20 xdotool search --sync --name '^hotcmd$' | head -n 1) || fail "no hotcmd window"
[ -n "$window" ] || fail "no hotcmd window"

# What the window shows now, as a checksum.
screen() { xwd -id "$window" -silent 2>/dev/null | md5sum; }

# Waits until the window has shown the same picture for half a second.
settle() {
  local last now same=0
  last=$(screen)
  for _ in $(seq 1 150); do
    sleep 0.1
    now=$(screen)
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ "$same" -ge 5 ] && return 0
    else
      same=0
      last=$now
    fi
  done
  fail "the window never came to rest"
}

# Does one step and waits until the screen has answered it. The program reads
# input only when it polls: a click sent before it has answered the one before
# could be read together with it, or while a box still holds the pointer.
step() {
  local what=$1 before
  shift
  before=$(screen)
  "$@"
  for _ in $(seq 1 150); do
    [ "$(screen)" != "$before" ] && { settle; return 0; }
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "nothing changed on the screen after: $what"
}

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

settle
step "click in the field of row 2 (F03)" click 300 66
step "typing" xdotool type --window "$window" --delay 60 'dir /w'
step "Enter" xdotool key --window "$window" Return
step "SAVE" click 250 318
step "YES in Save F-Keys?" click 291 185
step "EXIT" click 380 318
click 303 190  # YES in "Exit F-key Setup^   utility?"

for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "hotcmd did not end"
set +e
wait "$pid"
code=$?
set -e
[ "$code" -eq 0 ] || fail "exit code $code"

key_file_with_line3 'dir /w' >expected.key
if ! cmp -s MEROK.KEY expected.key; then
  echo "MEROK.KEY:"; od -c MEROK.KEY
  echo "expected:"; od -c expected.key
  fail "the key file does not hold the typed line"
fi
echo "PASS"
