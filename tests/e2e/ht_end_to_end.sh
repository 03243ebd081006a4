#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `ht` as a user meets it: installed in a terminal (tmux), its screen left there and the copy
# resident in the background; asked for a dump by htkeys, which it prints into LPT1.PRN as
# htprint prints the same screen with the same settings; run again, with and without a settings
# file; run where its output is no terminal, when it writes its messages as lines.
#   ht_end_to_end.sh HT HTKEYS STAND_IN_INSTALLER HTPRINT SAMPLES NETWORK_PRINTER
source "$(dirname "$0")/e2e_common.sh" "$1" "$2" "$3"
htprint=$4
samples=$5
network_printer=$6 # listens on 127.0.0.1, says its port, writes what it got to the file given

activation_ctrl="Press < CTRL > twice to send colour screen to printer!"
activation_alt="Press < ALT  > twice to send colour screen to printer!"
installed="Installed ok.  Use HTCFG to alter preferences"
already_loaded="Huetrace is already loaded !."

# --- A new user, no machine configuration: ht in a terminal, then htkeys --hotkey. -------------
tmux_in() {
  tmux -L "$tmux_server" "$@"
}
# The shell carries on where ht left the cursor: the start of the bottom row.
tmux_in -f /dev/null new-session -d -x 80 -y 25 -s ht -c "$work/dos" \
  "sleep 0.3; env XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' XDG_CONFIG_HOME='$XDG_CONFIG_HOME' \
   TERM=screen '$ht'; printf 'exit status %s' \$?; sleep 60"
pane_row() {
  tmux_in capture-pane -p -t ht | sed -n "$(($1 + 1))p"
}
for _ in $(seq 100); do
  [[ "$(pane_row 24)" == "exit status"* ]] && break
  sleep 0.1
done
[ "$(pane_row 24)" = "exit status 0" ] || fail "ht in tmux ended with '$(pane_row 24)' on the bottom row"
[[ "$(pane_row 2)" == *"H U E T R A C E"* ]] || fail "no title on the screen ht left: '$(pane_row 2)'"
[[ "$(pane_row 14)" == *"$installed"* ]] || fail "row 14 of ht's screen is '$(pane_row 14)'"
# A terminal sends no key releases: the line the terminal keeps says how the key is pressed.
[[ "$(pane_row 16)" == *"║  In a terminal, press < CTRL > twice with htkeys --hotkey ║"* ]] ||
  fail "row 16 of ht's screen is '$(pane_row 16)'"
record_resident
[ "$(ps -o sid= -p "$pid" | tr -d ' ')" = "$pid" ] || fail "the resident copy has no session of its own"
for stream in 0 1 2; do
  [ "$(readlink "/proc/$pid/fd/$stream")" = /dev/null ] || fail "stream $stream of the resident copy is open"
done
tmux_in kill-server
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "the resident copy ended with the terminal it was installed from"

expect 0 "" "$htkeys" --hotkey
wait_for_size LPT1.PRN 1 || fail "htkeys --hotkey printed nothing into LPT1.PRN"
# The text dump prints a run of cells of one ink as their characters, each bright one (the title
# in yellow) struck twice: the character, a backspace, the character.
struck_twice() {
  local text=$1 i
  for ((i = 0; i < ${#text}; i++)); do
    printf '%s\b%s' "${text:i:1}" "${text:i:1}"
  done
}
grep -aqF "$(struck_twice "H U E T R A C E")" LPT1.PRN || fail "the printout lacks ht's title"
grep -aqF "$installed" LPT1.PRN || fail "the printout lacks '$installed'"
grep -aqF "Press < CTRL > twice" LPT1.PRN || fail "the printed display lacks HT's own activation line"

# Again, from a script: the same answer, as lines.
expect 1 "" "$ht"
[ "$("$ht")" = "$already_loaded"$'\n'"$activation_ctrl" ] || fail "a second ht said '$("$ht")'"
kill -TERM "$pid"
gone "$pid" || fail "the resident copy did not end at SIGTERM"

# --- A machine whose screen is a snapshot: the printout is htprint's. ---------------------------
snapshot=$samples/cga320x200.png
echo "screen = snapshot:$snapshot" >"$XDG_CONFIG_HOME/huetrace/machine.conf"
rm -f LPT1.PRN
output=$("$ht")
status=$?
[ "$status" = 0 ] || fail "ht exited $status on the configured machine: $output"
[ "$output" = "$installed"$'\n'"$activation_ctrl" ] || fail "ht installing from a script said '$output'"
record_resident

"$htprint" "$snapshot" -o builtin.prn || fail "htprint could not print $snapshot"
expect 0 "" "$htkeys" --hotkey
wait_for_size LPT1.PRN "$(stat -c %s builtin.prn)"
cmp -s LPT1.PRN builtin.prn || fail "the resident copy's printout differs from htprint's"

# A settings file made by the rules: other inks and magnification, Alt as the activation key.
settings=(
  0 0x4B 0x58 0x22 0 0 0 # checksum (made above), magic, revision, options, reserved
  2 0                    # magnify, lpt_port
  0 1 2 3 4 5 6 7        # text_inks
  8 2 1 0                # cga_inks
  8 4 2 6 1 5 7 0        # ega_inks
  3 15 3                 # cga_inverse, ega_inverse, hot_key: Alt
  0 0 0 0 0 0 0 0 0 0    # reserved
)
write_settings good.cfg "${settings[@]}"
cp good.cfg bad.cfg
printf '\x01' | dd of=bad.cfg bs=1 seek=31 conv=notrunc status=none # the checksum no longer fits

"$htprint" --settings good.cfg "$snapshot" -o good.prn || fail "htprint refused good.cfg"
cmp -s builtin.prn good.prn && fail "good.cfg changes nothing in the printout: no test"
expect 1 "INVALID CONFIG FILE!" "$ht" bad.cfg
output=$("$ht" good.cfg)
status=$?
[ "$status" = 1 ] || fail "ht good.cfg exited $status"
[ "$output" = "Loading config file ...Ok"$'\n'"Updated Huetrace memory image"$'\n'"$activation_alt" ] ||
  fail "ht good.cfg said '$output'"
# A file named by a path into another folder is read from there.
mkdir -p elsewhere && cp good.cfg elsewhere/far.cfg
output=$("$ht" "$PWD/elsewhere/far.cfg")
status=$?
[ "$status" = 1 ] || fail "ht with an absolute path exited $status"
[ "$output" = "Loading config file ...Ok"$'\n'"Updated Huetrace memory image"$'\n'"$activation_alt" ] ||
  fail "ht with an absolute path said '$output'"
# - is the settings file on standard input; nothing of it is left behind.
mkdir -p "$work/piped"
output=$(TMPDIR="$work/piped" "$ht" - < good.cfg)
status=$?
[ -z "$(ls -A "$work/piped")" ] || fail "ht - left $(ls "$work/piped") behind"
[ "$status" = 1 ] || fail "ht - exited $status"
[ "$output" = "Loading config file ...Ok"$'\n'"Updated Huetrace memory image"$'\n'"$activation_alt" ] ||
  fail "ht - said '$output'"
expect 1 "INVALID CONFIG FILE!" "$ht" - < bad.cfg

# Ctrl is no longer the key; htkeys --hotkey asks the resident copy which one is.
expect 0 "" "$htkeys" 1d 9d 1d 9d
sleep 1.5
[ "$(stat -c %s LPT1.PRN)" = "$(stat -c %s builtin.prn)" ] || fail "Ctrl still asks for a dump"
expect 0 "" "$htkeys" --hotkey
cat builtin.prn good.prn >both.prn
wait_for_size LPT1.PRN "$(stat -c %s both.prn)"
cmp -s LPT1.PRN both.prn || fail "after ht good.cfg, the printout differs from htprint --settings good.cfg"

# The resident copy says how it is, and ends when asked; then none is resident.
expect 0 "HT is resident: process $pid" "$ht" --status
expect 0 "screen: snapshot:$snapshot" "$ht" --status
expect 0 "LPT1: file:$PWD/LPT1.PRN" "$ht" --status
# htkeys returns once its last byte is in the copy's keyboard, so what a script runs next comes
# after its keys: a slow Shift, then the hot key, then at once `ht --stop`, and the dump asked for
# is printed whole before the copy ends.
start=$(date +%s%N)
expect 0 "" "$htkeys" --spacing 1000 2a aa
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed" -ge 1000 ] || fail "htkeys returned after $elapsed ms, before its last byte was due"
expect 0 "" "$htkeys" --hotkey
expect 0 "has ended" "$ht" --stop
cat both.prn good.prn >three.prn
cmp -s LPT1.PRN three.prn || fail "the dump asked for right before ht --stop was not printed whole"
gone "$pid" || fail "the resident copy still runs after ht --stop returned"
[ -e "$socket" ] && fail "ht --stop left the socket behind"
expect 1 "HT is not resident" "$ht" --stop
expect 1 "HT is not resident" "$ht" --status

# --- A printer on the network: each dump goes over a connection of its own, as htprint's. -------
"$network_printer" "$work/network.prn" >"$work/network.port" &
started+=("$!")
for _ in $(seq 100); do
  [ -s "$work/network.port" ] && break
  sleep 0.05
done
port=$(cat "$work/network.port")
printf 'screen = snapshot:%s\nlpt1 = socket:127.0.0.1:%s\n' "$snapshot" "$port" \
  >"$XDG_CONFIG_HOME/huetrace/machine.conf"
expect 0 "$installed" "$ht"
record_resident
expect 0 "LPT1: socket:127.0.0.1:$port" "$ht" --status
for dumps in builtin.prn "builtin.prn builtin.prn"; do
  expect 0 "" "$htkeys" --hotkey
  # shellcheck disable=SC2086 # the dumps so far, one file name each
  cat $dumps >network-expected.prn
  wait_for_size "$work/network.prn" "$(stat -c %s network-expected.prn)"
  cmp -s "$work/network.prn" network-expected.prn ||
    fail "the network printer did not get htprint's stream for each of the dumps ($dumps)"
done
expect 0 "printed" "$ht" --status
expect 0 "has ended" "$ht" --stop

# --- A printer that is a folder of PDFs: a dump lands there as a PDF, its stream kept beside it,
# byte for byte htprint's. ------------------------------------------------------------------------
printf 'screen = snapshot:%s\nlpt1 = pdf+prn:%s\n' "$snapshot" "$PWD/printouts" \
  >"$XDG_CONFIG_HOME/huetrace/machine.conf"
expect 0 "" "$ht"
record_resident
expect 0 "" "$htkeys" --hotkey
for _ in $(seq 100); do
  [ -n "$(ls printouts/*.pdf 2>/dev/null)" ] && break
  sleep 0.1
done
pdf=$(ls printouts/*.pdf 2>/dev/null)
[ "$(head -c 5 "$pdf" 2>/dev/null)" = "%PDF-" ] || fail "the dump did not land as a PDF: $(ls printouts 2>&1)"
cmp -s "${pdf%.pdf}.prn" builtin.prn || fail "the stream kept beside the PDF differs from htprint's"
expect 0 "has ended" "$ht" --stop

finish "ht end to end"
