#!/usr/bin/env bash
# Runs the kit probe in a real window: it must open, reveal and end by itself
# with exit code 0. Skipped (77) without a display.
set -u
probe=$1
stage=$2
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$stage/EGAVGA.BGI" "$dir/"
cd "$dir"
MEROK_MUTE=1 MEROK_SCALE=1 timeout 20 "$probe" >out.txt 2>err.txt
code=$?
cat out.txt err.txt
[ $code -eq 0 ] || { echo "exit code $code"; exit 1; }
[ ! -s out.txt ] || { echo "unexpected output"; exit 1; }
echo "window run ended with exit code 0"
