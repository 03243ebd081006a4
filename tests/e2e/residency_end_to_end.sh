#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Residency with real processes: htkeys without a resident copy, the link folder kept private, a
# killed copy's socket replaced by the next install, SIGTERM removing it, and two installs started
# at once leaving one resident copy while the other takes the already-resident path.
#   residency_end_to_end.sh HT HTKEYS STAND_IN_INSTALLER
source "$(dirname "$0")/e2e_common.sh" "$1" "$2" "$3"

# The resident copies of this script's link folder.
copies() {
  local count=0 candidate
  for candidate in $(pgrep -x ht); do
    tr '\0' '\n' <"/proc/$candidate/environ" 2>/dev/null |
      grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && count=$((count + 1))
  done
  echo "$count"
}

expect 1 "no HT is resident" "$htkeys" --hotkey
expect 2 "no bytes to send" "$htkeys"

expect 0 "Installed ok." "$ht"
record_resident
[ "$(stat -c %a "$XDG_RUNTIME_DIR/huetrace")" = 700 ] || fail "the link folder is not private"
[ "$(stat -c %a "$socket")" = 600 ] || fail "the socket is open to others"
# Ctrl pressed twice, as bytes: the copy prints.
expect 0 "" "$htkeys" 1d 9d 1d 9d
wait_for_size LPT1.PRN 1 || fail "htkeys 1d 9d 1d 9d printed nothing"

# A killed copy leaves its socket behind; the next install replaces it.
kill -KILL "$pid"
gone "$pid" || fail "the resident copy did not die"
[ -S "$socket" ] || fail "no socket left behind to test with"
expect 1 "no HT is resident" "$htkeys" 1d
expect 0 "Installed ok." "$ht"
record_resident

# Ended by SIGTERM, a copy removes its socket.
kill -TERM "$pid"
gone "$pid" || fail "the resident copy did not end at SIGTERM"
[ ! -e "$socket" ] || fail "the socket stayed after SIGTERM"

# Two installs at once: one becomes resident, the other finds it.
"$ht" >first.out 2>&1 &
first=$!
"$ht" >second.out 2>&1 &
second=$!
wait "$first"
first_status=$?
wait "$second"
second_status=$?
record_resident
statuses=$(printf '%s\n' "$first_status" "$second_status" | sort | tr '\n' ' ')
[ "$statuses" = "0 1 " ] || fail "two installs at once exited $statuses: $(cat first.out second.out)"
grep -q "already loaded" first.out second.out || fail "neither install found the other's copy"
[ "$(copies)" = 1 ] || fail "$(copies) resident copies after two installs at once"

finish "residency end to end"
