#!/usr/bin/env bash
# Residency with real processes: a stand-in installer becomes resident in the background, htkeys
# reaches its keyboard, a second install finds it, a killed copy's socket is replaced, and two
# installs at once leave one resident copy. Only the processes this script started are ended,
# by the ids it recorded.
set -uo pipefail
installer=$1
htkeys=$2

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
unset HUETRACE_MACHINE
mkdir -m 0700 "$XDG_RUNTIME_DIR"
mkdir "$work/dos"
cd "$work/dos" || exit 1
started=()
cleanup() {
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Runs a command, checks its exit status and that its output holds the text.
expect() {
  local status=$1 text=$2
  shift 2
  local output
  output=$("$@" 2>&1)
  local got=$?
  [ "$got" = "$status" ] || fail "$* exited $got, not $status: $output"
  [[ "$output" == *"$text"* ]] || fail "$* said '$output', without '$text'"
}
resident_pid() {
  "$installer" pid 2>/dev/null
}
# Sets `pid` to the resident copy that listens, and records it for the clean-up.
record_resident() {
  pid=$(resident_pid) || fail "no resident copy listens"
  started+=("$pid")
}
# The resident copies of this script's link folder.
copies() {
  local count=0 candidate
  for candidate in $(pgrep -f 'huetrace_e2e_resident$'); do
    tr '\0' '\n' <"/proc/$candidate/environ" 2>/dev/null |
      grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && count=$((count + 1))
  done
  echo "$count"
}
# Waits until LPT1.PRN holds `count` bytes, then gives them in hex.
printed() {
  local count=$1
  for _ in $(seq 100); do
    [ -f LPT1.PRN ] && [ "$(stat -c %s LPT1.PRN)" -ge "$count" ] && break
    sleep 0.05
  done
  od -An -tx1 LPT1.PRN 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //;s/ $//'
}
gone() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}

expect 1 "no HT is resident" "$htkeys" --hotkey
expect 2 "no bytes to send" "$htkeys"

expect 0 "installed" "$installer"
record_resident
[ "$(ps -o sid= -p "$pid" | tr -d ' ')" = "$pid" ] || fail "the resident copy has no session of its own"
for stream in 0 1 2; do
  [ "$(readlink "/proc/$pid/fd/$stream")" = /dev/null ] || fail "stream $stream of the resident copy is open"
done
[ "$(stat -c %a "$XDG_RUNTIME_DIR/huetrace")" = 700 ] || fail "the link folder is not private"
expect 1 "already resident" "$installer"

expect 0 "" "$htkeys" 1d 9d 1d 9d
[ "$(printed 4)" = "1d 9d 1d 9d" ] || fail "LPT1.PRN holds '$(printed 4)' after htkeys 1d 9d 1d 9d"
expect 0 "" "$installer" hot-key 3
expect 0 "" "$htkeys" --spacing 0 --hotkey
[ "$(printed 8)" = "1d 9d 1d 9d 38 b8 38 b8" ] || fail "after --hotkey with Alt, LPT1.PRN holds '$(printed 8)'"

# A killed copy leaves its socket behind; the next install replaces it.
kill -KILL "$pid"
gone "$pid" || fail "the resident copy did not die"
[ -S "$XDG_RUNTIME_DIR/huetrace/ht.sock" ] || fail "no socket left behind to test with"
expect 1 "no HT is resident" "$htkeys" 1d
expect 0 "installed" "$installer"
record_resident
expect 0 "" "$htkeys" 2a aa
[ "$(printed 10)" = "1d 9d 1d 9d 38 b8 38 b8 2a aa" ] || fail "the new copy printed '$(printed 10)'"

# Ended by SIGTERM, a copy removes its socket.
kill -TERM "$pid"
gone "$pid" || fail "the resident copy did not end at SIGTERM"
[ ! -e "$XDG_RUNTIME_DIR/huetrace/ht.sock" ] || fail "the socket stayed after SIGTERM"

# Two installs at once: one becomes resident, the other finds it.
"$installer" >first.out 2>&1 &
first=$!
"$installer" >second.out 2>&1 &
second=$!
wait "$first"
first_status=$?
wait "$second"
second_status=$?
record_resident
statuses=$(printf '%s\n' "$first_status" "$second_status" | sort | tr '\n' ' ')
[ "$statuses" = "0 1 " ] || fail "two installs at once exited $statuses: $(cat first.out second.out)"
[ "$(copies)" = 1 ] || fail "$(copies) resident copies after two installs at once"

[ "$failures" = 0 ] && echo "residency end to end: ok"
exit $((failures > 0))
