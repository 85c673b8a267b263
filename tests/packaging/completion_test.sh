#!/usr/bin/env bash
# The bash completion of merokfile and pppconv: what Tab offers after each
# command line of the table below, in a folder of a few files, through
# bash-completion as an interactive shell loads it.
#   completion_test.sh COMPLETIONDIR
set -uo pipefail
completions=$(cd "$1" && pwd) || exit 1
framework=/usr/share/bash-completion/bash_completion
if [ ! -r "$framework" ]; then
  echo "SKIP: bash-completion is not installed ($framework); Debian: apt-get install bash-completion"
  exit 77
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
touch a.png b.PPP c.ppp MEROK.KEY pal.gpl notes.txt
mkdir sub

# The words typed (the last one is completed, "" for a fresh word) and what
# must be offered, sorted.
cases=(
  'merokfile ""'                          '--help --version icons keys pal'
  'merokfile k'                           'keys'
  'merokfile keys ""'                     '--help clear load set show'
  'merokfile icons ""'                    '--help export import'
  'merokfile pal e'                       'export'
  'merokfile keys set ""'                 'F1 F10 F11 F12 F2 F3 F4 F5 F6 F7 F8 F9'
  'merokfile keys set F1'                 'F1 F10 F11 F12'
  'merokfile keys set F3 ""'              ''
  'merokfile keys set F3 --o'             '--off --on'
  'merokfile keys clear -f MEROK.KEY ""'  'F1 F10 F11 F12 F2 F3 F4 F5 F6 F7 F8 F9'
  'merokfile keys show -f ""'             'MEROK.KEY a.png b.PPP c.ppp notes.txt pal.gpl sub'
  'merokfile keys show ""'                'MEROK.KEY sub'
  'merokfile keys load ""'                'MEROK.KEY a.png b.PPP c.ppp notes.txt pal.gpl sub'
  'merokfile icons import ""'             'a.png sub'
  'merokfile icons import --'             '--append --file --help --output --pal --standard'
  'merokfile icons export --each ""'      'sub'
  'merokfile icons export --scale 1'      '1 10 11 12 13 14 15 16'
  'merokfile pal export --format ""'      'gpl jasc'
  'merokfile pal set ""'                  'pal.gpl sub'
  'merokfile icons export --pal ""'       'pal.gpl sub'
  'pppconv ""'                            '--help --version decode encode'
  'pppconv d'                             'decode'
  'pppconv decode ""'                     'b.PPP c.ppp sub'
  'pppconv decode c.ppp ""'               'a.png sub'
  'pppconv decode --a'                    '--aspect'
  'pppconv encode ""'                     'a.png sub'
  'pppconv encode a.png ""'               'b.PPP c.ppp sub'
  'pppconv encode a.png c.ppp ""'         ''
)

failed=0
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  line=${cases[i]} want=${cases[i+1]}
  got=$(bash --norc --noprofile -c '
    shopt -s extglob progcomp
    source "$1" && source "$2/merokfile" && source "$2/pppconv" || exit 3
    eval "COMP_WORDS=($3)"
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    "_${COMP_WORDS[0]}" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd " " -
  ' completion "$framework" "$completions" "$line")
  if [ "$got" = "$want" ]; then
    echo "ok   $line -> $want"
  else
    echo "FAIL $line -> '$got', expected '$want'"
    failed=1
  fi
done
exit $failed
