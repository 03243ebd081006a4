#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A printout as one PDF against the same printout as PNG pages, whole `htview` processes.
#
#   bench/pdf_pages.sh BUILD_FOLDER [RUNS [STREAM]]
#
# The printout: 20 pages, the dumps of the EGA sample and of the text sample in turn (htprint's
# streams, a form feed between them). Times it as PDF against PNG pages with hyperfine (RUNS runs
# of each, default 20 at 180 dpi and a third of that at 720 dpi, pinned to one processor), prints the PDF's size against the
# PNG pages' together at each resolution, then the time and peak memory (/usr/bin/time -v) of
# 1000 blank pages at 720 dpi as PDF. STREAM, when given, keeps a copy of the printout's stream.
# Needs hyperfine (apt-get install hyperfine).
set -eu
build=$(cd "$1" && pwd)
runs=${2:-20}
samples=$(cd "$(dirname "$0")/../samples" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
htview=$build/programs/htview/htview
"$build/programs/htprint/htprint" -o "$work/ega.prn" "$samples/ega640x350.png"
"$build/programs/htprint/htprint" -o "$work/text.prn" "$samples/colour80.bin"
for page in $(seq 10); do
  [ "$page" = 1 ] || printf '\f'
  cat "$work/ega.prn"
  printf '\f'
  cat "$work/text.prn"
done > "$work/twenty.prn"
[ -z "${3:-}" ] || cp "$work/twenty.prn" "$3"
for dpi in 180 720; do
  pairs=$runs
  [ "$dpi" = 180 ] || pairs=$(((runs + 2) / 3))
  echo "== 20 pages at $dpi dpi: PDF (A) against PNG pages (B)"
  mkdir "$work/png$dpi"
  taskset -c 5 hyperfine -N --warmup 1 --runs "$pairs" \
    "$htview $work/twenty.prn --dpi $dpi -o $work/pages$dpi.pdf" \
    "$htview $work/twenty.prn --dpi $dpi -o $work/png$dpi/page.png"
  echo "PDF $(stat -c %s "$work/pages$dpi.pdf") bytes, PNG pages" \
    "$(cat "$work/png$dpi"/page-*.png | wc -c) bytes"
done
printf '\f%.0s' $(seq 1000) > "$work/blank.prn"
echo "== 1000 blank pages at 720 dpi as PDF"
/usr/bin/time -v "$htview" "$work/blank.prn" --dpi 720 -o "$work/blank.pdf" 2>&1 |
  grep -E 'wrote|Elapsed|Maximum resident'
