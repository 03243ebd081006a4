#!/usr/bin/env bash
# htview from the command line: output names, page files, blank and unreadable streams.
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

# Seven inches of line feeds and a letter on a 2-inch page: four numbered pages.
{ for _ in $(seq 42); do printf '\n'; done; printf 'X'; } > "$work/long.prn"
"$htview" "$work/long.prn" -o "$work/out.png" --page-length 2 || fail "a long stream exits with $?"
for n in 1 2 3 4; do is_png "$work/out-$n.png" || fail "no out-$n.png"; done
[ ! -e "$work/out-5.png" ] && [ ! -e "$work/out.png" ] || fail "pages beyond the fourth, or out.png"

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

# Unreadable input: the file and the reason, non-zero exit, no image.
"$htview" "$work/missing.prn" 2> "$work/err" && fail "a missing stream exits with 0"
grep -q "missing.prn: No such file or directory" "$work/err" || fail "message: $(cat "$work/err")"
[ ! -e "$work/missing.png" ] || fail "an image for a missing stream"

# Bad options: a usage message and exit status 2.
for bad in "--dpi 0" "--dpi 7x" "--page-length 0" "--page-length short" "--frobnicate" "-"; do
  # shellcheck disable=SC2086
  "$htview" "$work/text.prn" $bad 2> "$work/err"
  status=$?
  [ $status = 2 ] || fail "'$bad' exits with $status"
  grep -q "Try 'htview --help'" "$work/err" || fail "'$bad' does not point to --help"
done

# A stream named .png is not overwritten by its own image.
cp "$work/text.prn" "$work/stream.png"
"$htview" "$work/stream.png" 2> "$work/err" && fail "a stream named .png is overwritten"
cmp -s "$work/text.prn" "$work/stream.png" || fail "the stream named .png was changed"

# An output that cannot be written names it.
"$htview" "$work/text.prn" -o "$work/no/such/folder/x.png" 2> "$work/err" && fail "unwritable output exits 0"
grep -q "x.png" "$work/err" || fail "unwritable output not named: $(cat "$work/err")"

# --help names the page-numbering rule.
"$htview" --help | grep -q "out-1.png" || fail "--help does not tell how pages are named"

exit $((failures > 0))
