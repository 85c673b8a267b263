#!/usr/bin/env bash
# A program started where no display answers (no DISPLAY, or one nobody
# serves) and no video driver is named: its graphics fail to start as on a PC
# without EGA, at once, and nothing is written. SDL's invisible drivers, which
# it would otherwise fall back to, leave the program waiting in front of
# no one.
#
#   no_display.sh PROGRAM STAGE_DIR
set -euo pipefail
program=$(realpath "$1")
stage=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A display number that no server holds.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done

expected=$(printf 'Graphics error: -2\r\nEGA/VGA REQIRED !!!\r')
fail() {
  echo "FAIL: $*"
  exit 1
}
run() {
  local what=$1 out code=0
  shift
  cp "$stage/EGAVGA.BGI" "$stage/hotcmd.ppp" .
  out=$(timeout 60 env -u WAYLAND_DISPLAY "$@" "$program" </dev/null 2>/dev/null) || code=$?
  [ "$code" -ne 124 ] || fail "$what: the program waited instead of ending"
  [ "$code" -eq 0 ] || fail "$what: exit code $code"
  [ "$out" = "$expected" ] || fail "$what: printed $(printf '%q' "$out")"
  [ ! -e MEROK.KEY ] || fail "$what: wrote MEROK.KEY"
  echo "ok: $what"
}

run "no DISPLAY" env -u DISPLAY -u SDL_VIDEODRIVER
run "DISPLAY :$n that nobody answers" env -u SDL_VIDEODRIVER DISPLAY=":$n"
run "an empty SDL_VIDEODRIVER" env -u DISPLAY SDL_VIDEODRIVER=
echo "PASS"
