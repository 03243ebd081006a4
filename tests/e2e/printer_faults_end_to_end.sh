#!/usr/bin/env bash
# The resident HT when a dump fails, as a user meets it: the log and `ht --status` say why, a
# printer that takes nothing leaves the link answering, SIGTERM ends a copy stalled in a dump at
# once, and a screen that cannot be read prints nothing.
#   printer_faults_end_to_end.sh HT HTKEYS STAND_IN_INSTALLER SAMPLES
source "$(dirname "$0")/e2e_common.sh" "$1" "$2" "$3"
samples=$4
export XDG_STATE_HOME=$work/state
log=$XDG_STATE_HOME/huetrace/ht.log
conf=$XDG_CONFIG_HOME/huetrace/machine.conf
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

# --- A printer that takes nothing: a FIFO whose reader never reads. ------------------------------
mkfifo "$work/printer"
sleep 60 <>"$work/printer" &
reader=$!
printf 'lpt1 = device:%s\nscreen = snapshot:%s\n' "$work/printer" "$samples/ega640x350.png" >"$conf"
expect 0 "" "$ht"
record_resident
expect 0 "" "$htkeys" --hotkey
sleep 1 # the dump has filled the FIFO and waits for it
start=$(date +%s%N)
expect 0 "" "$htkeys" 2a aa
[ "$(elapsed_ms "$start")" -lt 1000 ] || fail "htkeys took $(elapsed_ms "$start") ms while the printer stalled"
expect 0 "HT is resident: process $pid" "$ht" --status
# SIGTERM in the middle of that dump: the socket goes at once, and the log names the dump.
start=$(date +%s%N)
kill -TERM "$pid"
for _ in $(seq 100); do
  [ -e "$socket" ] || break
  sleep 0.01
done
[ -e "$socket" ] && fail "the socket is still there $(elapsed_ms "$start") ms after SIGTERM"
wait_for_log "LPT1: HT was stopped during the dump" ||
  fail "the log does not tell of the dump cut short: $(cat "$log" 2>/dev/null)"
gone "$pid" || fail "the resident copy outlived SIGTERM during a dump"
kill "$reader"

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

finish "printer faults end to end"
