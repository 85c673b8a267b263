#!/usr/bin/env bash
# What a graphical program costs while it waits for the user: the program is
# started in a window on a virtual display (xvfb-run), left alone for a while
# and its processor time (user + system, from /proc/PID/stat) is reported as a
# percentage of one core. The target is below 2 %. Builds nothing.
#
#   idle_cpu.sh PROGRAM [DIR [SECONDS [ARGS...]]]
#
# PROGRAM  a built graphical program, e.g. build/bench/idle/idle_probe
# DIR      the folder it runs in, holding EGAVGA.BGI (default: PROGRAM's own
#          folder; for the probe, the build's stage folder)
# SECONDS  how long to measure (default 10), after one second to settle
# ARGS     passed to the program (idle_probe: mouse, clock, keyboard, retrace)
#
# IDLE_SHOT=FILE.png also saves a screenshot of the display after the settling.
set -euo pipefail

if [ $# -lt 1 ]; then
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
prog=$(realpath "$1")
dir=$(realpath "${2:-$(dirname "$prog")}")
seconds=${3:-10}
shift $(( $# < 3 ? $# : 3 ))
[ -x "$prog" ] || { echo "idle_cpu: $prog is not a program" >&2; exit 2; }
[ -f "$dir/EGAVGA.BGI" ] || { echo "idle_cpu: no EGAVGA.BGI in $dir" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "idle_cpu: xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }

# The measuring runs inside the virtual display's session.
measure() {
  local prog=$1 dir=$2 seconds=$3
  shift 3
  cd "$dir"
  MEROK_MUTE=1 "$prog" "$@" &
  local pid=$!
  sleep 1
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || true
    echo "idle_cpu: the program ended before it could be measured" >&2
    return 1
  fi
  if [ -n "${IDLE_SHOT:-}" ]; then import -window root "$IDLE_SHOT"; fi
  local hz before after
  hz=$(getconf CLK_TCK)
  # Fields 14 and 15 (utime, stime) of /proc/PID/stat, counted after the
  # command name, which may hold spaces.
  cpu_ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{print $12 + $13}'; }
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  kill -INT "$pid"
  local code=0
  wait "$pid" || code=$?
  awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v name="$(basename "$prog")" -v code="$code" 'BEGIN {
    pct = 100 * t / hz / s
    printf "%s: %.2f %% of one core while idle (%d ms of processor time in %s s; target < 2 %%: %s)\n",
           name, pct, 1000 * t / hz, s, pct < 2 ? "met" : "missed"
    printf "%s: ended by Ctrl+C with exit code %d\n", name, code
  }'
}

xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash -c "$(declare -f measure); measure \"\$@\"" measure "$prog" "$dir" "$seconds" "$@"
