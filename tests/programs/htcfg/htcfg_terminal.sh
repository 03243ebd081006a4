#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# htcfg in a real terminal: an 80x25 tmux pane on a private tmux server, driven by its keys.
# Without a resident copy: the title page, the main screen, help, a save, an option change, the
# leave question and the way out; a terminal that is too small, an output that is no terminal and
# an argument are refused. With a resident copy in another process (the residency tests'
# stand-in, which has HT's service interrupt): its settings shown, F10 putting a new activation
# key into it, which htkeys then presses.
#   htcfg_terminal.sh HTCFG RESIDENT_INSTALLER HTKEYS
set -u
htcfg=$(realpath "$1")
installer=$(realpath "$2")
htkeys=$(realpath "$3")
command -v tmux > /dev/null || { echo "skipped: no tmux"; exit 77; }
work=$(mktemp -d)
server="htcfg-test-$$"
# A link folder of this test's own, so no resident copy of the user's is found.
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
unset HUETRACE_MACHINE
mkdir -m 0700 "$XDG_RUNTIME_DIR"
resident=
cleanup() {
  tmux -L "$server" kill-server 2> /dev/null
  [ -n "$resident" ] && kill "$resident" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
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
    "XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' TERM=xterm-256color '$htcfg'; echo \"exit status \$?\"; sleep 60"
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
grep -q "Try 'htcfg --help'" "$work/err" || fail "no pointer to --help: $(cat "$work/err")"

# A resident copy in another process, whose settings start all zero.
"$installer" > /dev/null || fail "the resident stand-in did not install"
resident=$("$installer" pid) || fail "no resident copy listens"
start 80 25
wait_for "HTCFG - HUETRACE CONFIG" || exit 1
wait_for "Magnify      X : 0"
screen | grep -qF "HUETRACE not resident" && fail "the resident copy is not found"
keys End +
wait_for "Activate Key   :LSHF"
keys F10
wait_for "Memory Updated"
keys Escape
wait_for "exit status 0"
"$htkeys" --spacing 0 --hotkey || fail "htkeys did not reach the resident copy"
for _ in $(seq 100); do
  [ "$(stat -c %s LPT1.PRN 2> /dev/null || echo 0)" -ge 4 ] && break
  sleep 0.05
done
pressed=$(od -An -tx1 LPT1.PRN 2> /dev/null | tr -s ' \n' ' ' | sed 's/^ //;s/ $//')
[ "$pressed" = "2a aa 2a aa" ] || fail "the resident copy's key after F10 is not left Shift: '$pressed'"

exit $((failures > 0))
