#!/usr/bin/env bash
# Typing on the keyboards people have: for each layout, the real hotcmd in a
# real window, its layout set with setxkbmap and its keys pressed through
# XTest as a person presses them (modifier keys held down, keys by their
# place on the keyboard), then the line saved. The key file must hold what
# the layout's key tops say, in code page 437.
#
#   window_keyboard_layouts.sh PROGRAM STAGE_DIR
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../support/xsession.sh"
command -v setxkbmap >/dev/null || { echo "skipped: setxkbmap is not installed"; exit 77; }
xsession_outer "$2" EGAVGA.BGI hotcmd.ppp -- "$0" "$@"

# A press: the X key code of a key (its place), after the modifiers to hold:
# S Shift, G the right Alt (AltGr where the layout has one), A the left Alt,
# C Ctrl. "SG-24" is Shift+AltGr with the key right of Tab.
press() {
  local token=$1 mods=() code
  if [[ $token == *-* ]]; then
    local letters=${token%-*}
    code=${token#*-}
    for ((i = 0; i < ${#letters}; i++)); do
      case ${letters:i:1} in
        S) mods+=(50) ;; G) mods+=(108) ;; A) mods+=(64) ;; C) mods+=(37) ;;
      esac
    done
  else
    code=$token
  fi
  for m in "${mods[@]}"; do xdotool keydown "$m"; done
  xdotool key "$code"
  for ((i = ${#mods[@]} - 1; i >= 0; i--)); do xdotool keyup "${mods[i]}"; done
  sleep 0.05
}

# Layout, the presses, and the bytes of the saved line (hex).
cases=(
  # The right Alt is a plain Alt here: right Alt+Q (also with Shift) is Alt+Q.
  "us|51 S-51 S-11 S-34 S-35 34 35 S-49 G-24 SG-24 A-24 C-24|5c 7c 40 7b 7d 5b 5d 7e 00 10 00 10 00 10 11"
  # C:\SPIELE\ÜBER.EXE|@, then { } [ ] ~ § ¶, the euro (not in the code page),
  # ´ then e, Shift+AltGr+Q (Ω), left Alt+Q and Ctrl+Q.
  "de|S-54 S-60 G-20 S-39 S-33 S-31 S-26 S-46 S-26 G-20 S-34 S-56 S-26 S-27 60 S-26 S-53 S-26 G-94 G-24 G-16 G-19 G-17 G-18 G-35 S-12 G-27 G-26 21 26 SG-24 A-24 C-24|43 3a 5c 53 50 49 45 4c 45 5c 9a 42 45 52 2e 45 58 45 7c 40 7b 7d 5b 5d 7e 15 14 82 ea 00 10 11"
  # ^ then e, é on its own key, Shift+AltGr+A (Æ), left Alt on the A key.
  "fr|G-17 G-15 G-19 G-13 G-21 G-14 G-20 G-11 34 26 11 SG-24 A-24|5c 7c 40 7b 7d 5b 5d 7e 88 82 92 00 1e"
  "gb|94 S-94 S-48 S-51 S-12 51 G-38 G-24 A-24|5c 7c 40 7e 9c 23 91 40 00 10"
  # AltGr on the dead keys' tops types their third characters; ñ; ´ then e.
  "es|G-49 G-10 G-11 G-48 G-51 G-34 G-35 G-13 47 48 26 A-24|5c 7c 40 7b 7d 5b 5d 7e a4 82 00 10"
  # The tilde is a dead key: AltGr+¨ then Space.
  "se|G-20 G-94 G-11 G-16 G-19 G-17 G-18 G-35 65 34 48 47 S-12 A-24|5c 7c 40 7b 7d 5b 5d 7e 86 84 94 23 00 10"
)

# Line 1 of the key file, as hex: its length byte follows the 7-byte signature.
line1() {
  local n
  n=$(od -An -tu1 -j 7 -N 1 MEROK.KEY | tr -d ' ')
  [ "$n" -eq 0 ] && return 0
  od -An -tx1 -j 8 -N "$n" MEROK.KEY | tr -d ' \n'
}

failures=()
for c in "${cases[@]}"; do
  IFS='|' read -r layout presses want <<<"$c"
  want=${want// /}
  setxkbmap -layout "$layout" -option ''
  printf '\006MK-KEY' >MEROK.KEY
  printf '\000%.0s' $(seq 1 24) >>MEROK.KEY
  xsession_start hotcmd "$program"
  settle
  step "$layout: the field of row 0 (F01)" click 300 26
  for p in $presses; do press "$p"; done
  step "$layout: Enter" press 36
  step "$layout: SAVE" click 250 318
  step "$layout: YES in Save F-Keys?" click 291 185
  step "$layout: EXIT" click 380 318
  click 303 190  # YES in "Exit F-key Setup^   utility?"
  xsession_end
  got=$(line1)
  if [ "$got" = "$want" ]; then
    echo "$layout: $got"
  else
    echo "$layout: saved  $got"
    echo "$layout: wanted $want"
    failures+=("$layout")
  fi
done
[ ${#failures[@]} -eq 0 ] || xsession_fail "typed wrongly on: ${failures[*]}"
echo "PASS"
