#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The resident HT when things go wrong, as a user meets it: the log and `ht --status` say why a
# dump failed, a printer that takes nothing leaves the link answering, SIGTERM ends a copy stalled
# in a dump at once and a new `ht` then stays resident, `ht --stop` ends one within a second, a
# screen that cannot be read prints nothing, an `ht` that cannot stay resident never says it
# was installed, a key sender killed with its keys queued holds up no other, settings HTCFG
# could not have made (a printer port that does not exist) are logged, and a network printer
# that refuses the connection is logged.
#   resident_faults_end_to_end.sh HT HTKEYS STAND_IN_INSTALLER SAMPLES NETWORK_PRINTER
source "$(dirname "$0")/e2e_common.sh" "$1" "$2" "$3"
samples=$4
network_printer=$5
export XDG_STATE_HOME=$work/state
log=$XDG_STATE_HOME/huetrace/ht.log
conf=$XDG_CONFIG_HOME/huetrace/machine.conf
installed="Installed ok."
# Waits at most 5 s for the log to hold the text.
wait_for_log() {
  for _ in $(seq 100); do
    grep -qF "$1" "$log" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}
elapsed_ms() {
  echo $((($(date +%s%N) - $1) / 1000000))
}

# --- A command that fails: its exit status is the dump's outcome. -------------------------------
printf 'lpt1 = command:cat >/dev/null; exit 3\n' >"$conf"
expect 0 "" "$ht"
record_resident
expect 0 "" "$htkeys" --hotkey
failed="the command 'cat >/dev/null; exit 3' exited with status 3"
wait_for_log "LPT1: $failed" || fail "the log does not say why the dump failed: $(cat "$log" 2>/dev/null)"
expect 0 "on LPT1, failed: $failed" "$ht" --status
kill "$pid"
gone "$pid" || fail "the resident copy outlived SIGTERM"

# --- A printer on the network that nobody answers for: the log names it and says why. ------------
"$network_printer" "$work/network.prn" >"$work/network.port" &
gone_printer=$!
started+=("$gone_printer")
for _ in $(seq 100); do
  [ -s "$work/network.port" ] && break
  sleep 0.05
done
kill "$gone_printer"
gone "$gone_printer" || fail "the network printer outlived SIGTERM"
printf 'lpt1 = socket:127.0.0.1:%s\n' "$(cat "$work/network.port")" >"$conf"
expect 0 "" "$ht"
record_resident
expect 0 "" "$htkeys" --hotkey
failed="cannot connect to the printer at 127.0.0.1:$(cat "$work/network.port"): Connection refused"
wait_for_log "LPT1: $failed" || fail "the log does not say why the dump failed: $(cat "$log" 2>/dev/null)"
kill "$pid"
gone "$pid" || fail "the resident copy outlived SIGTERM"

# --- A printer that takes nothing: a FIFO whose reader never reads. ------------------------------
mkfifo "$work/printer"
sleep 60 <>"$work/printer" &
reader=$!
started+=("$reader") # ended by the clean-up too, should the script stop before it does
printf 'lpt1 = device:%s\nscreen = snapshot:%s\n' "$work/printer" "$samples/ega640x350.png" >"$conf"
expect 0 "" "$ht"
record_resident
expect 0 "" "$htkeys" --hotkey
sleep 1 # the dump has filled the FIFO and waits for it
start=$(date +%s%N)
expect 0 "" "$htkeys" 2a aa
[ "$(elapsed_ms "$start")" -lt 1000 ] || fail "htkeys took $(elapsed_ms "$start") ms while the printer stalled"
expect 0 "HT is resident: process $pid" "$ht" --status
expect 0 "dump: in progress since $(date +%Y-%m-%d)" "$ht" --status
expect 0 $'on LPT1\nlast dump: none yet' "$ht" --status
# SIGTERM in the middle of that dump, and at once a new ht: the old copy is gone within a second,
# the log names the dump cut short, and the new copy stays resident.
stalled=$pid
start=$(date +%s%N)
kill -TERM "$stalled"
"$ht" </dev/null >"$work/second.out" 2>&1 &
second=$!
# Ended: gone, or a zombie that waits for whoever reaps it.
while [ -e "/proc/$stalled/stat" ] && [ "$(awk '{print $3}' "/proc/$stalled/stat" 2>/dev/null)" != Z ] &&
  [ "$(elapsed_ms "$start")" -lt 3000 ]; do
  sleep 0.01
done
[ "$(elapsed_ms "$start")" -lt 1000 ] || fail "the stalled copy took $(elapsed_ms "$start") ms to end"
wait "$second"
status=$?
[ "$status" = 0 ] && grep -qF "$installed" "$work/second.out" ||
  fail "ht straight after SIGTERM exited $status: $(cat "$work/second.out")"
gone "$stalled" || fail "the resident copy outlived SIGTERM during a dump"
wait_for_log "LPT1: HT was stopped during the dump" ||
  fail "the log does not tell of the dump cut short: $(cat "$log" 2>/dev/null)"
record_resident
[ "$pid" != "$stalled" ] || fail "the copy that listens is the one that was stopped"
expect 0 "has ended" "$ht" --stop
kill "$reader"

# --- ht --stop during a dump that a command stalls: the link still answers, the copy ends within
# a second, and what the command took is kept. ------------------------------------------------
printf 'lpt1 = command:echo $$ >%s; head -c 100000 >%s; exec sleep 60\nscreen = snapshot:%s\n' \
  "$work/command.pid" "$work/part.prn" "$samples/ega640x350.png" >"$conf"
expect 0 "" "$ht"
record_resident
expect 0 "" "$htkeys" --hotkey
wait_for_size "$work/part.prn" 100000 || fail "the command did not take the start of the dump"
started+=("$(cat "$work/command.pid")") # it outlives the copy: ended by the clean-up
expect 0 "HT is resident: process $pid" "$ht" --status
start=$(date +%s%N)
expect 0 "has ended" "$ht" --stop
[ "$(elapsed_ms "$start")" -lt 1000 ] || fail "ht --stop took $(elapsed_ms "$start") ms during a dump"
wait_for_log "LPT1: HT was stopped during the dump; what the printer took of it is kept" ||
  fail "the log does not tell of the dump cut short by ht --stop: $(cat "$log" 2>/dev/null)"
[ "$(stat -c %s "$work/part.prn")" = 100000 ] || fail "what the command took was not kept"

# --- An ht that cannot stay resident says why, and not that it was installed. -------------------
: >"$socket" # a plain file where the socket should be
expect 3 "HT cannot stay resident" "$ht"
output=$("$ht" </dev/null 2>&1)
[[ "$output" == *"$installed"* ]] && fail "ht said it was installed, and could not stay: $output"
rm -f "$socket"
# Nor on DOS 1, which it refuses with the exit status of the other refusals to run on this DOS.
printf 'dos_version = 1.25\n' >"$conf"
expect 2 "Must use DOS version 2.00 or later!" "$ht"
[ -e "$socket" ] && fail "ht on DOS 1 left a socket behind"

# --- A snapshot that cannot be read: nothing is printed, not another screen. --------------------
printf 'not a picture' >"$work/broken.png"
printf 'screen = snapshot:%s\n' "$work/broken.png" >"$conf"
expect 0 "" "$ht"
record_resident
expect 0 "" "$htkeys" --hotkey
wait_for_log "LPT1: screen snapshot:$work/broken.png: nothing printed" ||
  fail "the log does not say why nothing printed: $(cat "$log" 2>/dev/null)"
[ -e LPT1.PRN ] && fail "a snapshot that cannot be read printed: $(head -c 80 LPT1.PRN)"
expect 0 "failed: screen snapshot:$work/broken.png: nothing printed" "$ht" --status
expect 0 "has ended" "$ht" --stop

# --- A key sender that is killed: the keys it queued go with it, and the next htkeys is fed. -----
printf 'screen = snapshot:%s\n' "$samples/colour80.bin" >"$conf"
expect 0 "" "$ht"
record_resident
"$htkeys" --spacing 10000 $(for _ in $(seq 32); do printf '39 b9 '; done) &
sender=$!
started+=("$sender")
sleep 0.5 # its 64 bytes are queued: 10 minutes of them
kill -KILL "$sender"
wait "$sender" 2>/dev/null
start=$(date +%s%N)
expect 0 "" "$htkeys" --hotkey
[ "$(elapsed_ms "$start")" -lt 5000 ] || fail "htkeys --hotkey took $(elapsed_ms "$start") ms after a killed sender"
wait_for_size LPT1.PRN 1 || fail "htkeys --hotkey after a killed sender printed nothing"
expect 0 "has ended" "$ht" --stop

# --- Settings HTCFG could not have made are taken as they are, and the log says so; a dump to a
# printer port that does not exist is logged, once. -----------------------------------------------
expect 0 "" "$ht"
record_resident
odd=(
  0 0x4B 0x58 0x22 0 0 0 200 5 # magnification 200, printer port 5 (LPT6)
  0 1 2 3 4 5 6 7 8 2 1 0 8 4 2 6 1 5 7 0 3 7 0
  0 0 0 0 0 0 0 0 0 0
)
write_settings odd.cfg "${odd[@]}"
expect 1 "" "$ht" odd.cfg
wait_for_log "settings put into HT with values HTCFG could not have made, taken as they are: magnification 200 (HTCFG sets 1, 2, 3, 4 or 6); printer port 5, LPT6, which does not exist" ||
  fail "the log does not tell of the odd settings: $(cat "$log" 2>/dev/null)"
expect 0 "" "$htkeys" --hotkey
missing="LPT6: a dump went to this printer port, which does not exist"
wait_for_log "$missing" || fail "the log does not tell of the dump to LPT6: $(cat "$log" 2>/dev/null)"
sleep 1 # the dump goes on offering its bytes
[ "$(grep -cF "$missing" "$log")" = 1 ] || fail "the dump to LPT6 is told $(grep -cF "$missing" "$log") times"
expect 0 "has ended" "$ht" --stop

finish "printer faults end to end"
