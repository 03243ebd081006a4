#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# HTCFG's CPU time while it waits for a key, in a terminal of its own.
#
#   bench/htcfg_idle.sh BUILD_FOLDER [SECONDS]
#
# Runs `htcfg` in an 80x25 window of a tmux server of this script's own (its own socket), lets it
# draw its screen, then prints its CPU time (from /proc/PID/schedstat) and its wake-ups (voluntary
# context switches) a second over SECONDS (default 10). It stops the tmux server it started.
set -eu
build=$(cd "$1" && pwd)
seconds=${2:-10}
work=$(mktemp -d)
server="huetrace-bench-$$"
cleanup() {
  tmux -L "$server" kill-server 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/run"
tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 -c "$work" \
  "XDG_RUNTIME_DIR=$work/run TERM=xterm-256color exec $build/programs/htcfg/htcfg"
htcfg=$(tmux -L "$server" list-panes -F '#{pane_pid}')
sleep 2
cpu_ns() { cut -d' ' -f1 "/proc/$htcfg/schedstat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$htcfg/status"; }
cpu_start=$(cpu_ns)
wakeups_start=$(wakeups)
sleep "$seconds"
cpu_end=$(cpu_ns)
wakeups_end=$(wakeups)
echo "htcfg CPU idle: $(((cpu_end - cpu_start) / seconds / 1000)) us a second," \
  "$(((wakeups_end - wakeups_start) / seconds)) wake-ups a second"
