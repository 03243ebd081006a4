#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The resident ht printing what the user is looking at: a tmux pane of a private tmux server (its
# printout is htprint's of the same capture), the Linux console in front when Ctrl is pressed
# twice on a recorded evdev keyboard (in a folder that stands for /), and a screen source that
# cannot be read, which prints nothing and says why in the log and the status.
#   live_end_to_end.sh HT HTKEYS STAND_IN_INSTALLER HTPRINT SAMPLES
source "$(dirname "$0")/e2e_common.sh" "$1" "$2" "$3"
htprint=$4
samples=$5
export XDG_STATE_HOME=$work/state
log=$XDG_STATE_HOME/huetrace/ht.log
conf=$XDG_CONFIG_HOME/huetrace/machine.conf
if ! command -v tmux >/dev/null; then
  echo "tmux is not installed"
  exit 77
fi
# The tests' own tmux server, which the clean-up ends.
tmux_in() {
  tmux -L "$tmux_server" "$@"
}
# Ends the resident copy with ht --stop, which must answer for the copy recorded in `pid`.
stop_resident() {
  expect 0 "HT (process $pid) has ended" "$ht" --stop
  gone "$pid" || fail "the resident copy $pid still runs after ht --stop"
}

# --- A tmux pane: what was typed into it prints, in the colours the pane shows. ------------------
tmux_in -f /dev/null new-session -d -x 80 -y 25 -s work -c "$work/dos" \
  "printf '\\033[32mgreen\\033[0m and \\033[1;33myellow\\033[0m\\n'; cat"
tmux_socket=$(tmux_in display-message -p '#{socket_path}')
typed="text typed into the pane"
tmux_in send-keys -t work -l "$typed"
for _ in $(seq 100); do
  tmux_in capture-pane -p -t work | grep -qF "$typed" && break
  sleep 0.05
done
printf 'screen = tmux:%s:work\n' "$tmux_socket" >"$conf"
expect 0 "" "$ht"
record_resident
expect 0 "screen: tmux:$tmux_socket:work" "$ht" --status
tmux_in capture-pane -e -p -t work >pane.ans
"$htprint" pane.ans -o expected.prn || fail "htprint could not print the pane's capture"
expect 0 "" "$htkeys" --hotkey
wait_for_size LPT1.PRN "$(stat -c %s expected.prn)" || fail "the pane's dump printed nothing"
grep -aqF "$typed" LPT1.PRN || fail "the printout lacks the text typed into the pane"
cmp -s LPT1.PRN expected.prn || fail "the pane's printout differs from htprint's of its capture"
for _ in $(seq 100); do # the outcome is known once the printer has had it all
  "$ht" --status | grep -qF "on LPT1, printed" && break
  sleep 0.05
done
expect 0 "on LPT1, printed" "$ht" --status
stop_resident
rm -f LPT1.PRN

# --- A source that cannot be read prints nothing, and the log says why. -------------------------
printf 'screen = vcsa:%s\n' "$work/no-console" >"$conf"
expect 0 "" "$ht"
record_resident
expect 0 "last dump: none yet" "$ht" --status
expect 0 "" "$htkeys" --hotkey
sleep 1.5
[ -e LPT1.PRN ] && fail "a screen that could not be read printed: $(head -c 80 LPT1.PRN)"
expect 0 "on LPT1, failed: screen vcsa:$work/no-console: nothing printed: $work/no-console" "$ht" --status
grep -qF "screen vcsa:$work/no-console: nothing printed: $work/no-console" "$log" ||
  fail "the log does not say why nothing printed: $(cat "$log" 2>/dev/null)"
stop_resident

# --- The Linux console: Ctrl pressed twice on its keyboard prints the console in front. ---------
# A folder stands for /: its console 2 is in front, and its keyboard, plugged in later, is a FIFO
# of evdev records.
# struct input_event on this machine: a timeval (16 bytes), type, code (2 bytes each), value (4).
key_event() {
  head -c 16 /dev/zero
  printf '%b' "\\x01\\x00\\x$1\\x00\\x$2\\x00\\x00\\x00"
  head -c 24 /dev/zero # SYN_REPORT
}
root=$work/root
keyboard=$root/dev/input/by-path/platform-i8042-serio-0-event-kbd
mkdir -p "$root/sys/class/tty/tty0" "$(dirname "$keyboard")"
echo tty2 >"$root/sys/class/tty/tty0/active"
cp "$samples/colour80.bin" "$root/dev/vcsa1" # not the one in front
cp "$samples/console.vcsa" "$root/dev/vcsa2"
printf 'screen = console\nkeyboard = evdev\nsystem_root = %s\n' "$root" >"$conf"
expect 0 "" "$ht"
record_resident
expect 0 "keyboard: evdev (no keyboard device found)" "$ht" --status
# The keyboard is plugged in once the copy runs. Held open for reading and writing, its FIFO takes
# the events without waiting for the resident copy, and ends only when the test closes it.
mkfifo "$keyboard"
exec 3<>"$keyboard"
for _ in $(seq 100); do
  "$ht" --status | grep -qF "keyboard: evdev: $keyboard" && break
  sleep 0.05
done
expect 0 "keyboard: evdev: $keyboard" "$ht" --status
"$htprint" "$samples/console.vcsa" -o console.prn || fail "htprint could not print console.vcsa"
# Ctrl+C (C is 46 = 0x2e) twice is no Ctrl pressed twice; left Ctrl (29 = 0x1d) down and up twice
# is, once the window of the keys before has closed.
{
  key_event 1d 01
  key_event 2e 01
  key_event 2e 00
  key_event 1d 00
  key_event 1d 01
  key_event 2e 01
  key_event 2e 00
  key_event 1d 00
} >&3
sleep 1.5
[ -e LPT1.PRN ] && fail "Ctrl+C pressed twice printed"
{
  key_event 1d 01
  key_event 1d 00
  key_event 1d 01
  key_event 1d 00
} >&3
exec 3>&-
wait_for_size LPT1.PRN "$(stat -c %s console.prn)" || fail "Ctrl twice on the keyboard printed nothing"
cmp -s LPT1.PRN console.prn || fail "Ctrl twice printed another stream than htprint's of the console"
stop_resident

# A keyboard that cannot be opened is named in the status and the log.
printf 'keyboard = evdev:%s\n' "$work/no-keyboard" >"$conf"
expect 0 "" "$ht"
record_resident
expect 0 "keyboard: evdev:$work/no-keyboard: $work/no-keyboard (cannot open: No such file or directory)" "$ht" --status
grep -qF "keyboard $work/no-keyboard: cannot open" "$log" || fail "the log does not name the keyboard"
stop_resident

finish "live end to end"
