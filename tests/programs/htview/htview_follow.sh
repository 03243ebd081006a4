#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# htview --follow on a real file that grows, as an emulator's printer file does: three printouts
# a few seconds apart become three PDFs, each soon after it ends; a file cut back, one deleted and
# made again, and a SIGTERM with a printout in hand; a later run writes nothing twice.
#
#   htview_follow.sh HTVIEW HTPRINT SAMPLES
set -u
htview=$1
htprint=$2
samples=$3
work=$(mktemp -d)
follower=
stop_follower() {
  [ -n "$follower" ] && kill "$follower" 2>/dev/null && wait "$follower" 2>/dev/null
  follower=
}
trap 'stop_follower; rm -rf "$work"' EXIT
trap 'exit 143' TERM INT HUP
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$htprint" -o "$work/text.prn" "$samples/colour80.bin" || exit 1
"$htprint" -o "$work/cga.prn" "$samples/cga320x200.png" || exit 1
is_pdf() { [ "$(head -c 5 "$1")" = "%PDF-" ]; }
# Waits up to 10 seconds for the follower to have named N files; fails the step otherwise.
expect_written() {
  local count=$1 what=$2 waited
  for waited in $(seq 100); do
    [ "$(grep -c . "$work/said" 2>/dev/null)" -ge "$count" ] && break
    sleep 0.1
  done
  [ "$(grep -c . "$work/said")" -eq "$count" ] ||
    fail "$what: $(grep -c . "$work/said") printouts written, expected $count"
}
start_follower() {
  "$htview" --follow "$work/printer.prn" -o "$work/out" --idle 1 > "$work/said" 2> "$work/err" &
  follower=$!
}

: > "$work/printer.prn"
start_follower
cat "$work/text.prn" >> "$work/printer.prn"       # ends in ESC @
expect_written 1 "a printout ending in a reset"
sleep 1
cat "$work/cga.prn" >> "$work/printer.prn"
expect_written 2 "a second one"
sleep 1
printf 'A DOS program\r\n\f' >> "$work/printer.prn"  # a form feed, then silence
expect_written 3 "a page ended by a form feed and silence"
for file in $(cat "$work/said"); do is_pdf "$file" || fail "$file is no PDF"; done
[ "$(sort "$work/said")" = "$(cat "$work/said")" ] || fail "the names do not sort as they came"

: > "$work/printer.prn"                              # an emulator started afresh
printf 'after the cut\r\n\x1b@' >> "$work/printer.prn"
expect_written 4 "a file cut back"
rm "$work/printer.prn"
sleep 0.3
printf 'made again\r\n\x1b@' > "$work/printer.prn"
expect_written 5 "a file deleted and made again"
printf 'in hand' >> "$work/printer.prn"
sleep 0.3
kill -TERM "$follower"
wait "$follower"
status=$?
follower=
[ "$status" -eq 0 ] || fail "SIGTERM: exit status $status"
[ "$(grep -c . "$work/said")" -eq 6 ] || fail "SIGTERM did not finish the printout in hand"

# A later run carries on where this one stopped: nothing is written twice.
"$htview" --follow --once "$work/printer.prn" -o "$work/out" > "$work/again" 2>> "$work/err" ||
  fail "--once exits with $?"
[ ! -s "$work/again" ] || fail "a later run wrote again: $(cat "$work/again")"
[ "$(ls "$work/out" | grep -c '\.pdf$')" -eq 6 ] || fail "$(ls "$work/out" | grep -c '\.pdf$') PDFs, expected 6"

# PNG pages, and the usage errors.
"$htview" --follow --once --format png "$work/cga.prn" -o "$work/png" > "$work/said" ||
  fail "--format png exits with $?"
[ "$(head -c 4 "$(head -1 "$work/said")" | od -An -c | tr -d ' ')" = '211PNG' ] ||
  fail "--format png wrote no PNG: $(cat "$work/said")"
for bad in "--follow $work/printer.prn" "--follow $work/printer.prn -o $work/x.pdf" \
           "--follow - -o $work/out" "--once $work/printer.prn"; do
  # shellcheck disable=SC2086
  "$htview" $bad > /dev/null 2>&1
  [ $? -eq 2 ] || fail "'htview $bad' is no usage error"
done

if [ $failures -ne 0 ]; then
  echo "standard error of htview:" >&2
  cat "$work/err" >&2
  exit 1
fi
echo "htview --follow: all passed"
