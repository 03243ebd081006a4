#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# htview from the command line: output names, page files, tall, blank and unreadable streams, a
# FIFO.
set -u
htview=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }

# Printable text: one page, named after the stream.
printf 'HELLO\r\n' > "$work/text.prn"
"$htview" "$work/text.prn" 2> "$work/err" || fail "a text stream exits with $?"
is_png "$work/text.png" || fail "no text.png beside text.prn"
[ ! -s "$work/err" ] || fail "a printable stream writes to stderr: $(cat "$work/err")"

# A colour a ribbon does not have: one line for each value, however often it comes.
printf '\x1br\x07A\x1br\x07B\x1br\x02C\r\n' > "$work/brown.prn"
"$htview" "$work/brown.prn" 2> "$work/err" || fail "a stream with ESC r 7 exits with $?"
[ "$(cat "$work/err")" = "htview: $work/brown.prn: ESC r 07h is not a ribbon colour (0 to 6): a printer ignores it; 2 times" ] ||
  fail "ESC r 7 not told once: $(cat "$work/err")"

# Commands the printer lacks are skipped whole, each told once with its count; the text after
# them prints. ESC ^ is the 9-pin's (two columns of two bytes), ESC y no command at all.
printf '\x1b^\x00\x02\x00AAAA\x1byB\x1b^\x00\x01\x00AAC\r\n' > "$work/other.prn"
"$htview" "$work/other.prn" 2> "$work/err" || fail "a stream with unknown commands exits with $?"
[ "$(cat "$work/err")" = "htview: $work/other.prn: ESC ^ on a 24-pin printer is not a command of this printer: skipped; 2 times
htview: $work/other.prn: ESC y is not a command of this printer: skipped; once" ] ||
  fail "unknown commands not told once each: $(cat "$work/err")"
"$htview" --pins 9 "$work/other.prn" -o "$work/nine.png" 2> "$work/err" ||
  fail "a 9-pin stream exits with $?"
[ "$(cat "$work/err")" = "htview: $work/other.prn: ESC y is not a command of this printer: skipped; once" ] ||
  fail "ESC ^ is told on a 9-pin printer: $(cat "$work/err")"
"$htview" --pins 12 "$work/other.prn" 2> "$work/err"
[ $? = 2 ] || fail "--pins 12 is not bad usage"

# Seven inches of line feeds and a letter on a 2-inch page: four numbered pages, named on stderr.
{ for _ in $(seq 42); do printf '\n'; done; printf 'X'; } > "$work/long.prn"
"$htview" "$work/long.prn" -o "$work/out.png" --page-length 2 2> "$work/err" ||
  fail "a long stream exits with $?"
for n in 1 2 3 4; do is_png "$work/out-$n.png" || fail "no out-$n.png"; done
[ ! -e "$work/out-5.png" ] && [ ! -e "$work/out.png" ] || fail "pages beyond the fourth, or out.png"
[ "$(cat "$work/err")" = "htview: $work/out.png: 4 pages, out-1.png to out-4.png" ] ||
  fail "four pages not named: $(cat "$work/err")"
# A shorter printout to the same name says which pages are its own; the earlier ones stay.
printf 'A\x0cB' > "$work/short.prn"
"$htview" "$work/short.prn" -o "$work/out.png" --page-length 2 2> "$work/err" ||
  fail "a shorter printout exits with $?"
[ "$(cat "$work/err")" = "htview: $work/out.png: 2 pages, out-1.png and out-2.png" ] ||
  fail "two pages not named: $(cat "$work/err")"
[ -e "$work/out-3.png" ] && [ -e "$work/out-4.png" ] || fail "the earlier pages were removed"

# A PDF holds every page in one file.
"$htview" "$work/long.prn" -o "$work/long.pdf" --page-length 2 || fail "a PDF exits with $?"
[ "$(head -c 5 "$work/long.pdf")" = "%PDF-" ] || fail "long.pdf is no PDF"
[ ! -e "$work/long-1.pdf" ] || fail "a PDF was written a file per page"
if command -v pdfinfo > /dev/null; then
  pdfinfo "$work/long.pdf" | grep -q "^Pages: *4$" || fail "long.pdf has not 4 pages"
fi

# 1300 lines, 216 2/3 inches: every page is printed, the 20th and last from line 1254 (209
# inches down) to the last, as those lines alone print on one page; one continuous picture, which
# holds 200 inches at most, is refused with the reason and nothing written.
for line in $(seq 0 1299); do printf 'line %04d\r\n' "$line"; done > "$work/tall.prn"
for line in $(seq 1254 1299); do printf 'line %04d\r\n' "$line"; done > "$work/end.prn"
"$htview" "$work/tall.prn" -o "$work/tall.png" 2> "$work/err" || fail "a tall stream exits with $?"
[ "$(cat "$work/err")" = "htview: $work/tall.png: 20 pages, tall-1.png to tall-20.png" ] ||
  fail "a tall stream on pages writes to stderr: $(cat "$work/err")"
[ -e "$work/tall-20.png" ] && [ ! -e "$work/tall-21.png" ] || fail "a tall stream has not 20 pages"
"$htview" "$work/end.prn" -o "$work/end.png" || fail "the last lines exit with $?"
cmp -s "$work/end.png" "$work/tall-20.png" || fail "the last page is not the last lines"
if command -v pdfinfo > /dev/null; then
  "$htview" "$work/tall.prn" -o "$work/tall.pdf" || fail "a tall PDF exits with $?"
  pdfinfo "$work/tall.pdf" | grep -q "^Pages: *20$" || fail "tall.pdf has not 20 pages"
fi
for output in "$work/strip.png" "$work/strip.pdf" -; do
  "$htview" "$work/tall.prn" --page-length continuous -o "$output" > "$work/out" 2> "$work/err"
  status=$?
  [ $status = 1 ] || fail "a strip past 200 inches to $output exits with $status"
  grep -q "^htview: $work/tall.prn: the printout feeds more than 200 inches of paper, the most one continuous picture holds" "$work/err" ||
    fail "a strip past 200 inches: $(cat "$work/err")"
  [ ! -e "$output" ] && [ ! -s "$work/out" ] || fail "a strip past 200 inches was written to $output"
done

# Past 1000 pages (garbage, or form feeds, here on 1-inch pages to be quick): refused after the
# 1000th, the old pages kept and no temporary left.
head -c 1001 /dev/zero | tr '\0' '\f' > "$work/feeds.prn"
printf 'old page' > "$work/feeds-1.png"
timeout 60 "$htview" "$work/feeds.prn" --page-length 1 -o "$work/feeds.png" 2> "$work/err"
status=$?
[ $status = 1 ] || fail "1001 pages exit with $status"
[ "$(cat "$work/err")" = "htview: $work/feeds.prn: the printout runs to more than 1000 pages, the most that are rendered; nothing was written" ] ||
  fail "1001 pages: $(cat "$work/err")"
[ "$(cat "$work/feeds-1.png")" = "old page" ] && [ ! -e "$work/feeds-2.png" ] ||
  fail "1001 pages replaced or added a page"
ls "$work" | grep -q tmp && fail "1001 pages left a temporary: $(ls "$work" | grep tmp | head -3)"
"$htview" --help | tr '\n' ' ' | grep -q "more than 1000 pages" || fail "--help does not tell the page limit"

# Standard input, nothing printable: a blank page, said on stderr.
printf '\x1b@\x07\r' | "$htview" - -o "$work/blank.png" 2> "$work/err" || fail "blank stream exits"
is_png "$work/blank.png" || fail "no blank page"
grep -q "nothing printable" "$work/err" || fail "blank page not reported: $(cat "$work/err")"

# -o - is standard output, for a printout of one page; GNU spellings of the options.
"$htview" "$work/text.prn" -o - > "$work/stdout.png" || fail "-o - exits with $?"
is_png "$work/stdout.png" || fail "-o - writes no PNG to standard output"
printf 'HELLO\r\n' | "$htview" --output=- --dpi=90 - > "$work/stdin.png" || fail "- to - exits"
is_png "$work/stdin.png" || fail "standard input to standard output writes no PNG"
"$htview" "$work/long.prn" --page-length=2 -o - > "$work/pages" 2> "$work/err" && fail "4 pages to -"
grep -q "4 pages" "$work/err" || fail "pages on standard output not refused: $(cat "$work/err")"
# Not into a terminal, though (script gives htview one).
script -qec "'$htview' '$work/text.prn' -o -" /dev/null > "$work/terminal" 2>&1
status=$?
[ $status = 2 ] || fail "-o - into a terminal exits with $status"
grep -q "not writing it to a terminal" "$work/terminal" || fail "-o - into a terminal: $(head -c 200 "$work/terminal")"

# Unreadable input: the file and the reason, non-zero exit, no image.
"$htview" "$work/missing.prn" 2> "$work/err" && fail "a missing stream exits with 0"
grep -q "missing.prn: No such file or directory" "$work/err" || fail "message: $(cat "$work/err")"
[ ! -e "$work/missing.png" ] || fail "an image for a missing stream"

# Bad options: a usage message and exit status 2; a name of a form that is not written says
# which are.
"$htview" "$work/text.prn" -o "$work/x.jpg" 2> "$work/err"
grep -q "^htview: -o: '$work/x.jpg': a printout is written as FILE.png or FILE.pdf$" "$work/err" ||
  fail "-o x.jpg: $(cat "$work/err")"
for bad in "--dpi 0" "--dpi 7x" "--page-length 0" "--page-length short" "--frobnicate" "-" \
  "-o $work/x.jpg" "-o $work/x.Pdf"; do
  # shellcheck disable=SC2086
  "$htview" "$work/text.prn" $bad 2> "$work/err"
  status=$?
  [ $status = 2 ] || fail "'$bad' exits with $status"
  grep -q "Try 'htview --help'" "$work/err" || fail "'$bad' does not point to --help"
done
[ ! -e "$work/x.jpg" ] && [ ! -e "$work/x.Pdf" ] || fail "a picture was written under a name of another form"

# A stream named .png is not overwritten by its own image.
cp "$work/text.prn" "$work/stream.png"
"$htview" "$work/stream.png" 2> "$work/err" && fail "a stream named .png is overwritten"
cmp -s "$work/text.prn" "$work/stream.png" || fail "the stream named .png was changed"

# An output that cannot be written names it.
"$htview" "$work/text.prn" -o "$work/no/such/folder/x.png" 2> "$work/err" && fail "unwritable output exits 0"
grep -q "x.png" "$work/err" || fail "unwritable output not named: $(cat "$work/err")"

# Nor under another name for the same file (a hard link), nor as one of its numbered pages.
ln "$work/stream.png" "$work/alias.png"
"$htview" "$work/stream.png" -o "$work/alias.png" 2> "$work/err" && fail "a hard link to the stream is overwritten"
cmp -s "$work/text.prn" "$work/stream.png" || fail "the stream behind a hard link was changed"
cp "$work/long.prn" "$work/page-2.png"
"$htview" "$work/page-2.png" -o "$work/page.png" --page-length 2 2> "$work/err" &&
  fail "a stream named as its second page is overwritten"
cmp -s "$work/long.prn" "$work/page-2.png" || fail "the stream named as a page was changed"

# A full disk (files may not grow past 4 KiB) keeps the old image and leaves no temporary.
for line in $(seq 30); do printf 'The quick brown fox jumps over the lazy dog %02d\r\n' "$line"; done \
  > "$work/lines.prn"
printf 'old image' > "$work/kept.png"
(trap '' XFSZ; ulimit -f 4; exec "$htview" "$work/lines.prn" -o "$work/kept.png") 2> "$work/err" &&
  fail "a write to a full disk exits 0"
[ "$(cat "$work/kept.png")" = "old image" ] || fail "a full disk replaced the old image"
ls "$work" | grep -q tmp && fail "a temporary file was left: $(ls "$work")"

# A device, a stream past 64 MiB or a folder is refused with its reason, quickly.
timeout 10 "$htview" /dev/zero -o "$work/zero.png" 2> "$work/err"
status=$?
[ $status = 1 ] || fail "/dev/zero exits with $status"
grep -q "/dev/zero is a device" "$work/err" || fail "/dev/zero message: $(cat "$work/err")"
head -c 67108865 /dev/zero | timeout 20 "$htview" - -o "$work/zero.png" 2> "$work/err"
grep -q "standard input is larger than 64 MiB" "$work/err" || fail "65 MiB: $(cat "$work/err")"
[ ! -e "$work/zero.png" ] || fail "an image for a stream past the limit"
"$htview" "$work" -o "$work/folder.png" 2> "$work/err" && fail "a folder as the stream exits 0"
grep -q "is a folder" "$work/err" || fail "a folder as the stream: $(cat "$work/err")"

# A FIFO whose writer opens it only later: read as standard input is, to its end, once it comes.
mkfifo "$work/stream.fifo"
"$htview" "$work/stream.fifo" -o "$work/fifo.png" 2> "$work/err" &
viewer=$!
sleep 0.3
if ! timeout 10 sh -c "printf 'HELLO\r\n' > '$work/stream.fifo'"; then
  fail "the FIFO's writer was left waiting"
  kill "$viewer" 2> /dev/null
fi
wait "$viewer" || fail "a FIFO exits with $?: $(cat "$work/err")"
cmp -s "$work/fifo.png" "$work/text.png" || fail "the FIFO's page is not the stream's: $(cat "$work/err")"

# --help names the page-numbering rule.
"$htview" --help | grep -q "out-1.png" || fail "--help does not tell how pages are named"

exit $((failures > 0))
