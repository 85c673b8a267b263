#!/usr/bin/env bash
# The programs as an installation lays them out (PREFIX/bin and
# PREFIX/share/merok-tools), started in a shell's folder that holds only the
# shell's files and its own DOS driver file: they take our data files from
# the installation, leave the folder's driver file alone, work on the folder
# named on the command line, still do so once the prefix is moved, and
# answer --help, --version and bad command lines without starting.
#
#   installed_prefix.sh HOTCMD PIXSMITH STAGE_DIR VERSION
set -euo pipefail
hotcmd_built=$(realpath "$1")
pixsmith_built=$(realpath "$2")
stage=$(realpath "$3")
version=$4
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

prefix=$top/prefix
mkdir -p "$prefix/bin" "$prefix/share/merok-tools"
cp "$hotcmd_built" "$pixsmith_built" "$prefix/bin/"
while read -r name; do
  [ -n "$name" ] && cp "$stage/$name" "$prefix/share/merok-tools/"
done <"$stage/data_files.txt"

# The shell's folder: its own driver file, a key file with bytes after the
# table (a save drops them, which shows that the program worked here).
shell=$top/dos/merok
mkdir -p "$shell"
printf 'pk\010\010BGI Device Driver (EGAVGA) 2.00 - Mar 21 1988\r\n\032' >"$shell/EGAVGA.BGI"
head -c 5000 /dev/zero >>"$shell/EGAVGA.BGI"
cp "$shell/EGAVGA.BGI" "$top/foreign.bgi"
{ printf '\006MK-KEY'; head -c 24 /dev/zero; printf 'junk'; } >"$shell/MEROK.KEY"
printf 'click 250 320\nclick 291 185\nclick 380 318\nclick 300 190\n' >"$top/save.txt"
: >"$top/nothing.txt"
elsewhere=$top/elsewhere
mkdir -p "$elsewhere"

# run WHAT EXPECTED_CODE DIR COMMAND...: runs in DIR, keeps the output.
run() {
  local what=$1 expected=$2 dir=$3 code=0
  shift 3
  (cd "$dir" && timeout 120 "$@" >"$top/out" 2>"$top/err" </dev/null) || code=$?
  [ "$code" -eq "$expected" ] || fail "$what: exit status $code, not $expected; said: $(cat "$top/out" "$top/err")"
}

check_shell_folder() {
  local what=$1
  cmp -s "$shell/EGAVGA.BGI" "$top/foreign.bgi" || fail "$what: the folder's driver file changed"
  [ "$(stat -c %s "$shell/MEROK.KEY")" -eq 31 ] || fail "$what: MEROK.KEY was not saved there"
  [ ! -e "$shell/hotcmd.ppp" ] || fail "$what: a data file was put in the shell's folder"
  [ "$(ls "$shell" | wc -l)" -eq 2 ] || fail "$what: the folder holds $(ls "$shell")"
  [ -z "$(ls "$elsewhere")" ] || fail "$what: files were written where it was started: $(ls "$elsewhere")"
}

# Started in the shell's folder.
run "hotcmd in the folder" 0 "$shell" env MEROK_SCRIPT="$top/save.txt" "$prefix/bin/hotcmd"
check_shell_folder "hotcmd in the folder"
echo "ok: hotcmd started in the shell's folder"

# The folder named by one of its files ("Open with"), the script named
# relative to where the program was started.
{ printf '\006MK-KEY'; head -c 24 /dev/zero; printf 'junk'; } >"$shell/MEROK.KEY"
cp "$top/save.txt" "$elsewhere/save.txt"
(cd "$elsewhere" && MEROK_SCRIPT=save.txt timeout 120 "$prefix/bin/hotcmd" "$shell/MEROK.KEY" >"$top/out" 2>&1 </dev/null) ||
  fail "hotcmd on MEROK.KEY: $(cat "$top/out")"
rm "$elsewhere/save.txt"
check_shell_folder "hotcmd on MEROK.KEY"
echo "ok: hotcmd given the folder's MEROK.KEY"

# A moved prefix, found through PATH.
mv "$prefix" "$top/moved"
prefix=$top/moved
{ printf '\006MK-KEY'; head -c 24 /dev/zero; printf 'junk'; } >"$shell/MEROK.KEY"
run "hotcmd from a moved prefix" 0 "$elsewhere" env PATH="$prefix/bin:$PATH" MEROK_SCRIPT="$top/save.txt" hotcmd "$shell"
check_shell_folder "hotcmd from a moved prefix"
echo "ok: hotcmd from a moved prefix, given the folder"

# pixsmith starts (driver file and backdrop found) and waits for the user,
# whom the empty script does not give.
run "pixsmith in the folder" 124 "$elsewhere" env MEROK_SCRIPT="$top/nothing.txt" "$prefix/bin/pixsmith" "$shell"
grep -q "the script ended" "$top/err" || fail "pixsmith did not start: $(cat "$top/out" "$top/err")"
echo "ok: pixsmith in the shell's folder"

# Without our driver file anywhere the start-up fails as it always did.
rm "$prefix/share/merok-tools/EGAVGA.BGI"
run "hotcmd without our driver file" 0 "$shell" env MEROK_SCRIPT="$top/save.txt" "$prefix/bin/hotcmd"
[ "$(cat "$top/out")" = "$(printf 'Graphics error: -4\r\nEGA/VGA REQIRED !!!\r')" ] ||
  fail "without our driver file: $(cat "$top/out")"
echo "ok: only a foreign driver file: EGA/VGA REQIRED"

# Answers without a window, and refusals.
for program in hotcmd pixsmith; do
  run "$program --version" 0 "$elsewhere" "$prefix/bin/$program" --version
  [ "$(cat "$top/out")" = "$program (MEROK companion tools) $version" ] || fail "$program --version: $(cat "$top/out")"
  run "$program --help" 0 "$elsewhere" "$prefix/bin/$program" --help
  [ "$(head -n 1 "$top/out")" = "Usage: $program [FOLDER|FILE]" ] || fail "$program --help: $(head -n 1 "$top/out")"
  grep -qxF "  $prefix/share/merok-tools" "$top/out" || fail "$program --help does not name the data folder"
  run "$program -x" 2 "$elsewhere" "$prefix/bin/$program" -x
  [ "$(head -n 1 "$top/err")" = "$program: unknown option -x" ] || fail "$program -x: $(cat "$top/err")"
  [ ! -s "$top/out" ] || fail "$program -x wrote to standard output"
  run "$program a b" 2 "$elsewhere" "$prefix/bin/$program" a b
  run "$program on a missing folder" 2 "$elsewhere" "$prefix/bin/$program" "$top/no/such"
  [ "$(cat "$top/err")" = "$program: cannot work in the folder $top/no/such: No such file or directory" ] ||
    fail "$program on a missing folder: $(cat "$top/err")"
done
[ -z "$(ls "$elsewhere")" ] || fail "files were written: $(ls "$elsewhere")"
echo "ok: --help, --version and bad command lines"
echo "PASS"
