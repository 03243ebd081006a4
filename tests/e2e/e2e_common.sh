# SPDX-License-Identifier: MIT
# What the end-to-end scripts share: a temporary runtime, config and install folder of their own,
# checks that count failures, and a record of the resident copies they started, which are the
# only processes they end (by id), along with a tmux server of their own.
#   source e2e_common.sh HT HTKEYS STAND_IN_INSTALLER
set -uo pipefail
ht=$1
htkeys=$2
stand_in=$3 # its `pid` gives the id of the process that listens on the link's socket

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
unset HUETRACE_MACHINE
mkdir -m 0700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/huetrace" "$work/dos"
cd "$work/dos" || exit 1
socket=$XDG_RUNTIME_DIR/huetrace/ht.sock
tmux_server=huetrace-e2e-$$
started=()
cleanup() {
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null
  done
  tmux -L "$tmux_server" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Ended by a signal (a developer's Ctrl-C, a runner's SIGTERM), the script still cleans up.
trap 'exit 143' TERM INT HUP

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
# Sets `pid` to the resident copy that listens, and records it for the clean-up.
record_resident() {
  pid=$("$stand_in" pid) || fail "no resident copy listens"
  started+=("$pid")
}
gone() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}
# Waits until the file holds at least `size` bytes and has stopped growing.
wait_for_size() {
  local file=$1 size=$2 last=-1 now
  for _ in $(seq 200); do
    now=$(stat -c %s "$file" 2>/dev/null || echo 0)
    [ "$now" -ge "$size" ] && [ "$now" = "$last" ] && return 0
    last=$now
    sleep 0.05
  done
  return 1
}
# Writes a settings file of the 42 bytes given, with the installer's checksum (bytes 1-39 and
# 0xAA) in place of the first.
write_settings() {
  local file=$1 bytes=("${@:2}") sum=0 i
  for ((i = 1; i <= 39; i++)); do
    sum=$((sum + bytes[i]))
  done
  bytes[0]=$(((sum + 0xAA) % 256))
  for i in "${bytes[@]}"; do
    printf "\\$(printf %03o "$i")"
  done >"$file"
}
finish() {
  [ "$failures" = 0 ] && echo "$1: ok"
  exit $((failures > 0))
}
