#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The resident HT's CPU time for one dump of a screen snapshot, and while it waits.
#
#   bench/resident_dump.sh BUILD_FOLDER [SNAPSHOT] [DUMPS]
#
# Installs `ht` with its own link folder and a machine whose screen is SNAPSHOT (default: the
# 640x350 EGA sample) and whose LPT1 is a file, presses the hotkey DUMPS times (default 10), each
# after the last dump's stream is whole, and prints the resident process's CPU time (from
# /proc/PID/schedstat, in nanoseconds) per dump and over 10 idle seconds, with its wake-ups
# (voluntary context switches) while idle. It stops the resident
# copy it started, by its process id.
set -eu
build=$(cd "$1" && pwd)
snapshot=$(realpath "${2:-$(dirname "$0")/../samples/ega640x350.png}")
dumps=${3:-10}
work=$(mktemp -d)
resident=
cleanup() {
  [ -n "$resident" ] && kill "$resident" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/run"
printf 'screen = snapshot:%s\nlpt1 = file:%s/LPT1.PRN\n' "$snapshot" "$work" > "$work/machine.conf"
export XDG_RUNTIME_DIR=$work/run HUETRACE_MACHINE=$work/machine.conf
(cd "$work" && "$build/programs/ht/ht" > /dev/null)
for environ in /proc/[0-9]*/environ; do
  if { tr '\0' '\n' < "$environ"; } 2> /dev/null | grep -qx "XDG_RUNTIME_DIR=$work/run"; then
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$(readlink "/proc/$pid/exe")" = "$build/programs/ht/ht" ] && resident=$pid
  fi
done
[ -n "$resident" ] || { echo "no resident ht found" >&2; exit 1; }
cpu_ns() { cut -d' ' -f1 "/proc/$resident/schedstat"; }
stream_bytes() { stat -c %s "$work/LPT1.PRN" 2> /dev/null || echo 0; }

# The first dump says how long a stream is; every dump after it must add as much.
"$build/programs/htkeys/htkeys" --hotkey
wait_for() {
  for _ in $(seq 600); do
    [ "$(stream_bytes)" -ge "$1" ] && return 0
    sleep 0.05
  done
  echo "the dump did not finish" >&2
  exit 1
}
for _ in $(seq 100); do
  size=$(stream_bytes)
  sleep 0.3
  [ "$size" -gt 0 ] && [ "$size" = "$(stream_bytes)" ] && break
done
one_stream=$(stream_bytes)
start=$(cpu_ns)
for dump in $(seq "$dumps"); do
  "$build/programs/htkeys/htkeys" --hotkey
  wait_for $((one_stream * (dump + 1)))
done
end=$(cpu_ns)
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$resident/status"; }
idle_start=$(cpu_ns)
wakeups_start=$(wakeups)
sleep 10
idle_end=$(cpu_ns)
wakeups_end=$(wakeups)
echo "stream bytes per dump: $one_stream"
echo "resident CPU per dump: $(((end - start) / dumps / 1000)) us (over $dumps dumps, hotkey waits included)"
echo "resident CPU idle: $(((idle_end - idle_start) / 10000)) us a second," \
  "$(((wakeups_end - wakeups_start) / 10)) wake-ups a second"
