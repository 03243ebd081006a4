#!/usr/bin/env bash
# htcfg in a real terminal: an 80x25 tmux pane on a private tmux server, driven by its keys.
# Without a resident ht: the main screen, help, an option change, a save, the leave question and
# the way out; a terminal that is too small and an output that is no terminal are refused.
# (With a resident ht process, F10 and a following ht run come with the residency work.)
set -u
htcfg=$(realpath "$1")
command -v tmux > /dev/null || { echo "skipped: no tmux"; exit 77; }
work=$(mktemp -d)
server="htcfg-test-$$"
trap 'tmux -L "$server" kill-server 2> /dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

screen() { tmux -L "$server" capture-pane -p -t htcfg; }
# Waits up to five seconds for the pane to show a text.
wait_for() {
  for _ in $(seq 50); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the pane never showed '$1'"
  screen >&2
  return 1
}
keys() { tmux -L "$server" send-keys -t htcfg "$@"; }

start() {  # columns rows
  tmux -L "$server" -f /dev/null new-session -d -s htcfg -x "$1" -y "$2" -c "$work" \
    "TERM=xterm-256color '$htcfg'; echo \"exit status \$?\"; sleep 60"
}

start 80 25
wait_for "H U E T R A C E" || exit 1  # the title page, for about a second
wait_for "HTCFG - HUETRACE CONFIG" || exit 1
wait_for "HUETRACE not resident"
screen | grep -qF "Magnify      X : 2" || fail "Magnify does not start at 2"

keys F1
wait_for "To edit colour mapping press <F2>"
keys q
wait_for "<F1> Get Help"
screen | grep -qF "To edit colour mapping" && fail "help stays open after a key"

keys F6 T.CFG Enter
wait_for "Saved !"
[ -f "$work/T.CFG" ] || fail "no T.CFG saved"
[ "$(od -An -tx1 -N1 "$work/T.CFG" | tr -d ' ')" = aa ] || fail "byte 0 of T.CFG is not 0xAA"
[ "$(stat -c %s "$work/T.CFG")" = 42 ] || fail "T.CFG is not 42 bytes"

keys +
wait_for "Magnify      X : 3"
keys Escape
wait_for "EXIT: Lose changes ?"
keys n
sleep 0.3
screen | grep -qF "EXIT: Lose changes" && fail "the question stays after n"
keys Escape
wait_for "EXIT: Lose changes ?"
keys y
wait_for "exit status 0"
screen | grep -qF "Thank you for using HUETRACE & HUETRACE CONFIG" || fail "no parting line"
tmux -L "$server" kill-session -t htcfg

start 70 20
wait_for "80x25"
wait_for "exit status 2"
tmux -L "$server" kill-session -t htcfg

echo | "$htcfg" > "$work/out" 2> "$work/err"
status=$?
[ $status = 2 ] || fail "htcfg without a terminal exits with $status"
[ -s "$work/err" ] || fail "htcfg without a terminal says nothing"

"$htcfg" extra > /dev/null 2> "$work/err"
[ $? = 2 ] || fail "an argument is not refused"
grep -q "usage: htcfg" "$work/err" || fail "no usage line: $(cat "$work/err")"

exit $((failures > 0))
