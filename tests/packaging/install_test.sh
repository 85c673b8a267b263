#!/usr/bin/env bash
# An installation into a prefix, as `cmake --install BUILD --prefix DIR`
# makes it: every file where a Linux tool keeps it, nothing else; then the
# prefix is moved, and its programs, started in a shell's folder that holds
# the shell's own (foreign) EGAVGA.BGI, still find their data files and leave
# that driver file alone.
#   install_test.sh BUILDDIR VERSION
set -uo pipefail
build=$1 version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

cmake --install "$build" --prefix "$scratch/installed" >/dev/null || { echo "FAIL cmake --install"; exit 1; }

# ---- The layout ----
expected=(bin/hotcmd bin/pixsmith bin/argdump bin/merokfile bin/pppconv)
while read -r f; do expected+=("share/merok-tools/$f"); done <"$build/stage/data_files.txt"
for program in hotcmd pixsmith argdump merokfile pppconv; do expected+=("share/man/man1/$program.1.gz"); done
expected+=(share/man/man5/merok-files.5.gz)
for id in org.meroktools.hotcmd org.meroktools.pixsmith; do
  expected+=("share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml")
done
expected+=(share/mime/packages/merok-tools.xml)
for size in 16 22 24 32 48 64 128 256; do
  for program in hotcmd pixsmith; do expected+=("share/icons/hicolor/${size}x$size/apps/merok-$program.png"); done
done
expected+=(share/bash-completion/completions/merokfile share/bash-completion/completions/pppconv)
for f in LICENSE README.md copyright changelog.gz; do expected+=("share/doc/merok-tools/$f"); done

got=$(cd "$scratch/installed" && find . -type f -printf '%P\n' | LC_ALL=C sort)
want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [ "$got" != "$want" ]; then
  fail "the installed files differ from the layout:"
  diff <(echo "$want") <(echo "$got") | sed -n 's/^[<>]/  &/p'
fi
for program in hotcmd pixsmith argdump merokfile pppconv; do
  [ -x "$scratch/installed/bin/$program" ] || fail "bin/$program is not executable"
done
man -M "$scratch/installed/share/man" -w hotcmd >/dev/null 2>&1 || fail "man finds no page for hotcmd in the prefix"

# ---- The prefix moved, started in a shell's folder ----
mv "$scratch/installed" "$scratch/moved"
bin=$scratch/moved/bin
shell=$scratch/dos/merok
mkdir -p "$shell"
# The shell's own driver file: bytes of a DOS graphics driver, not ours.
printf 'pk\b\bBGI Device Driver (EGAVGA) 2.00 - Mar 21 1988\r\n\032' >"$shell/EGAVGA.BGI"
head -c 5000 /dev/urandom >>"$shell/EGAVGA.BGI"
before=$(sha256sum <"$shell/EGAVGA.BGI")
printf 'wait 20\n' >"$scratch/wait.txt"

# How a program is started, and from where; each must come up and wait for
# the user (exit status 124 when the script has no step left) with its screen.
runs=(
  "$shell|hotcmd"
  "$shell|pixsmith"
  "$scratch|hotcmd $shell"
  "$scratch|pixsmith $shell/ICONS.DAT"
)
for run in "${runs[@]}"; do
  where=${run%%|*} command=${run#*|}
  rm -f "$scratch/shot.png"
  # shellcheck disable=SC2086
  out=$(cd "$where" && MEROK_SCRIPT=$scratch/wait.txt MEROK_SHOT=$scratch/shot.png "$bin"/$command 2>&1)
  status=$?
  if [ $status -ne 124 ] || [ ! -s "$scratch/shot.png" ]; then
    fail "in $where, $command from the moved prefix: exit status $status, ${out:-no message}"
  fi
done
[ "$(sha256sum <"$shell/EGAVGA.BGI")" = "$before" ] || fail "the shell's EGAVGA.BGI was changed"
leftovers=$(cd "$shell" && ls | grep -vx 'EGAVGA.BGI' | grep -vx 'MEROK.KEY')
[ -z "$leftovers" ] || fail "files were laid into the shell's folder: $leftovers"

for program in hotcmd pixsmith merokfile pppconv; do
  out=$("$bin/$program" --version 2>&1) || fail "$program --version: exit status $?"
  [[ $out == *"$version"* ]] || fail "$program --version says '$out', not $version"
done

[ $failed -eq 0 ] && echo "ok: installed, moved and started"
exit $failed
