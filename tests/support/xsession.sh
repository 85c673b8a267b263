# Shared steps for the tests that work a real program in a real window on a
# virtual display with xdotool. A test script sources this file and calls
#
#   xsession_outer STAGE_DIR FILE... -- "$0" "$@"
#
# first: it runs the script again inside xvfb-run, in a new working directory
# holding those files of the stage (exit code 77, skipped, where the display
# tools are missing), and exits with its status. Inside, the script uses
#
#   xsession_start NAME PROGRAM [ARGS...]   starts it, finds its window
#   step WHAT COMMAND...                    does a step, waits for the answer
#   click X Y [BUTTON]   double_click X Y   key KEY...   type_text TEXT
#   settle   shot   xsession_end            waits for the program's exit code
#   record_start NAME PROGRAM FILE...       starts it recording (MEROK_RECORD),
#                                           the FILEs kept aside as the start
#   replay_check PROGRAM FILE...            runs the recording on the start:
#                                           FILEs and last picture the same
#   slow_disk_check                         skips the test without strace
#   slow_disk PROGRAM [ARGS...]             runs it with every flush to disk
#                                           held 1.5 s (to start it with)
#   during_write FILE COMMAND...            does COMMAND while FILE is being
#                                           written, then waits for the write
#   wait_written FILE                       waits until FILE has been written
#
# Window pixels are screen pixels (scale 1, no aspect stretch). The virtual
# screen is 1024 x 768 unless XSESSION_SCREEN says otherwise (WxHxDEPTH).

xsession_outer() {
  [ -n "${XSESSION_INSIDE:-}" ] && return 0
  local stage=$1 files=() tool work status=0
  shift
  while [ "$1" != "--" ]; do
    files+=("$stage/$1")
    shift
  done
  shift
  for tool in xvfb-run xdotool xwd; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp "${files[@]}" "$work/"
  local self
  self=$(realpath "$1")
  shift
  cd "$work"
  # -noreset: a display left without clients (between two programs, after
  # setxkbmap) resets, and with it the keyboard layout.
  XSESSION_INSIDE=1 xvfb-run -a -s "-screen 0 ${XSESSION_SCREEN:-1024x768x24} -noreset" bash "$self" "$@" || status=$?
  exit "$status"
}

xsession_fail() {
  echo "FAIL: $*"
  [ -n "${xsession_pid:-}" ] && kill "$xsession_pid" 2>/dev/null
  exit 1
}

xsession_start() {
  local name=$1
  shift
  MEROK_SCALE=1 MEROK_ASPECT=off MEROK_MUTE=1 "$@" &
  xsession_pid=$!
  window=$(timeout 20 xdotool search --sync --name "^$name\$" | head -n 1) || xsession_fail "no $name window"
  [ -n "$window" ] || xsession_fail "no $name window"
}

# What the window shows now, as a checksum.
shot() { xwd -id "$window" -silent 2>/dev/null | md5sum; }

# Waits until the window has shown the same picture for half a second.
settle() {
  local last now same=0
  last=$(shot)
  for _ in $(seq 1 150); do
    sleep 0.1
    now=$(shot)
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ "$same" -ge 5 ] && return 0
    else
      same=0
      last=$now
    fi
  done
  xsession_fail "the window never came to rest"
}

# Does one step and waits until the screen has answered it and come to rest.
# The program reads input only when it polls: a click sent before it has
# answered the one before falls into its pauses, where the PC loses it.
step() {
  local what=$1 before
  shift
  before=$(shot)
  "$@"
  for _ in $(seq 1 150); do
    [ "$(shot)" != "$before" ] && { settle; return 0; }
    kill -0 "$xsession_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  xsession_fail "nothing changed on the screen after: $what"
}

click() { xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"; }
# Two clicks 80 ms apart, as a quick user makes them.
double_click() { xdotool mousemove --window "$window" "$1" "$2" click --repeat 2 --delay 80 1; }
key() { xdotool key --window "$window" "$@"; }
type_text() { xdotool type --window "$window" --delay 60 "$1"; }

# Waits for the program to end; fails unless its exit code is 0.
xsession_end() {
  local code
  for _ in $(seq 1 100); do
    kill -0 "$xsession_pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$xsession_pid" 2>/dev/null && xsession_fail "the program did not end"
  set +e
  wait "$xsession_pid"
  code=$?
  set -e
  [ "$code" -eq 0 ] || xsession_fail "exit code $code"
}

record_start() {
  local name=$1 program=$2
  shift 2
  mkdir start
  cp "$@" start/
  MEROK_RECORD=$PWD/session.txt MEROK_SHOT=$PWD/window.png xsession_start "$name" "$program"
}

replay_check() {
  local program=$1 file code=0
  shift
  echo "--- the recording:"
  cat session.txt
  head -n 1 session.txt | grep -q '^# [a-z]*, recorded [0-9-]* [0-9:]*$' ||
    xsession_fail "the first line does not name the program and the date"
  (cd start && MEROK_SCRIPT=../session.txt MEROK_SHOT=../replay.png "$program") || code=$?
  [ "$code" -eq 0 ] || xsession_fail "the replay ended with exit code $code"
  for file in "$@"; do
    cmp "$file" "start/$file" || xsession_fail "the replay wrote another $file"
  done
  cmp window.png replay.png || xsession_fail "the replay's last picture differs"
}

slow_disk_check() {
  if ! command -v strace >/dev/null || ! strace -qq -o /dev/null true 2>/dev/null; then
    echo "skipped: strace is missing or cannot trace here"
    exit 77
  fi
}

# The one writer puts a file in place through a new file beside it
# (.NAME.XXXXXX), flushed before the rename.
slow_disk() {
  strace -f -qq -o /dev/null -e trace=fsync,fdatasync \
    -e inject=fsync:delay_enter=1500000 -e inject=fdatasync:delay_enter=1500000 "$@"
}

writing() { compgen -G ".$1.*" >/dev/null; }

wait_writing() {
  for _ in $(seq 1 250); do
    writing "$1" && return 0
    sleep 0.02
  done
  xsession_fail "$1 was not being written"
}

wait_write_done() {
  for _ in $(seq 1 250); do
    writing "$1" || return 0
    sleep 0.02
  done
  xsession_fail "the write of $1 never ended"
}

during_write() {
  local file=$1
  shift
  wait_writing "$file"
  "$@"
  writing "$file" || xsession_fail "$file was written before the step was done: the disk was not slow enough"
  wait_write_done "$file"
}

wait_written() {
  wait_writing "$1"
  wait_write_done "$1"
}
