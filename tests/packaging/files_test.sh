#!/usr/bin/env bash
# The files that make the programs a desktop and command-line tool, checked by
# the tools the desktops themselves use:
#   files_test.sh desktop   SOURCEDIR BUILDDIR   desktop entries (desktop-file-validate)
#   files_test.sh appstream SOURCEDIR BUILDDIR   AppStream data (appstreamcli)
#   files_test.sh mime      SOURCEDIR BUILDDIR   MIME types (update-mime-database)
#   files_test.sh man       SOURCEDIR BUILDDIR   manual pages (groff, man)
# A check whose tool is missing is skipped (exit 77) with the Debian package
# that has it.
set -uo pipefail
kind=$1 src=$2/packaging build=$3
failed=0
fail() { echo "FAIL $*"; failed=1; }
need() {  # COMMAND PACKAGE
  command -v "$1" >/dev/null || { echo "SKIP: $1 is not installed; Debian: apt-get install $2"; exit 77; }
}
ids=(org.meroktools.hotcmd org.meroktools.pixsmith)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

case $kind in
desktop)
  need desktop-file-validate desktop-file-utils
  for id in "${ids[@]}"; do
    entry=$src/desktop/$id.desktop
    out=$(desktop-file-validate "$entry" 2>&1) || fail "$entry: $out"
    [ -z "$out" ] || fail "$entry: $out"
    # What the entry names is there: the program, its icon in every size,
    # its file types.
    program=$(sed -n 's/^Exec=\([^ ]*\) %f$/\1/p' "$entry")
    [ -x "$build/stage/$program" ] || fail "$entry: Exec names no program of ours ($program)"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    for size in 16 22 24 32 48 64 128 256; do
      [ -s "$build/icons/hicolor/${size}x$size/apps/$icon.png" ] || fail "$entry: no $size px icon $icon"
    done
    for type in $(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' '); do
      grep -q "<mime-type type=\"$type\">" "$src/desktop/merok-tools.xml" || fail "$entry: $type is not declared"
    done
    grep -qx 'Terminal=false' "$entry" || fail "$entry: not a windowed program"
  done
  ;;
appstream)
  need appstreamcli appstream
  for id in "${ids[@]}"; do
    data=$build/packaging/$id.metainfo.xml
    out=$(appstreamcli validate --no-net --pedantic "$data" 2>&1) || fail "$data: $out"
    echo "$out"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$data" || fail "$data: launches no $id.desktop"
    [ -f "$src/desktop/$id.desktop" ] || fail "$id.desktop is missing"
  done
  ;;
mime)
  need update-mime-database shared-mime-info
  mkdir -p "$scratch/mime/packages"
  cp "$src/desktop/merok-tools.xml" "$scratch/mime/packages/"
  out=$(XDG_DATA_DIRS=$scratch XDG_DATA_HOME=$scratch update-mime-database "$scratch/mime" 2>&1) || fail "update-mime-database: $out"
  [ -z "$out" ] || fail "update-mime-database: $out"
  # Names without regard to case: the glob is kept lower-case and not
  # marked case-sensitive (",cs").
  while read -r type name; do
    grep -qx "50:$type:$name" "$scratch/mime/globs2" || fail "$name is not a case-insensitive name of $type"
  done <<'NAMES'
application/x-merok-key-table merok.key
application/x-merok-icon-library icons.dat
application/x-merok-icon-library icon.tmp
application/x-merok-palette merok.pal
NAMES
  # A key file is known by its first bytes too, under any name.
  grep -q 'application/x-merok-key-table' "$scratch/mime/magic" && grep -qa 'MK-KEY' "$scratch/mime/magic" ||
    fail "no magic for the key file"
  ;;
man)
  need groff groff
  need man man-db
  pages=("$build"/packaging/man/*.[15])
  [ ${#pages[@]} -eq 6 ] || fail "expected six manual pages, found ${#pages[@]}"
  for page in "${pages[@]}"; do
    out=$(LC_ALL=C.UTF-8 groff -man -ww -z "$page" 2>&1)
    [ -z "$out" ] || fail "$page: $out"
    grep -q '@' "$page" && fail "$page: a placeholder was left: $(grep '@' "$page")"
    # Formatted at a terminal's width: no line runs over, no request shows.
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>&1 | col -b) || fail "$page: man cannot show it"
    echo "$text" | awk 'length > 80 { bad = 1 } END { exit !bad }' && fail "$page: lines wider than the terminal"
    echo "$text" | grep -qE '^\.[A-Z]{1,2}( |$)' && fail "$page: a request shows as text"
    sections=(NAME DESCRIPTION "SEE ALSO")
    [[ $page == *.1 ]] && sections+=(SYNOPSIS "EXIT STATUS")
    for section in "${sections[@]}"; do
      echo "$text" | grep -q "^$section" || fail "$page: no $section"
    done
  done
  # Every program has its page, and the formats page its section.
  for program in hotcmd pixsmith argdump merokfile pppconv; do
    [ -f "$build/packaging/man/$program.1.gz" ] || fail "no compressed page for $program"
  done
  [ -f "$build/packaging/man/merok-files.5.gz" ] || fail "no compressed merok-files.5"
  ;;
*)
  echo "usage: files_test.sh desktop|appstream|mime|man SOURCEDIR BUILDDIR" >&2
  exit 2
  ;;
esac
[ $failed -eq 0 ] && echo "ok: $kind"
exit $failed
