#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instructions a call of one function costs, itself and all it calls, counted by callgrind.
#
#   bench/instructions_per_call.sh NAME COMMAND [ARG]...
#
# Runs COMMAND under callgrind and prints how often the functions whose names contain NAME were
# called and the instructions per call. For instance:
#   bench/instructions_per_call.sh hooked_equipment_list \
#     build/default/bench/huetrace_bench --benchmark_filter='^interrupt_round_trip$'
set -eu
name=$1
shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" "$@" > /dev/null 2>&1
# A call is a "cfn=" line naming the callee (by number after its first mention), then
# "calls=COUNT ...", then a line whose second field is the instructions of those calls.
awk -v name="$name" '
  /^c?fn=\(/ {
    id = $1; sub(/^c?fn=/, "", id)
    rest = $0; sub(/^c?fn=\([0-9]+\) ?/, "", rest)
    if (rest != "") names[id] = rest
    if ($0 ~ /^cfn=/) callee = names[id]
    next
  }
  /^calls=/ {
    split($0, parts, /[= ]/); count = parts[2]
    if ((getline line) > 0 && index(callee, name) > 0) {
      split(line, costs, " "); calls += count; instructions += costs[2]
    }
  }
  END {
    if (calls == 0) { print "no call of a function named like " name; exit 1 }
    printf "%d calls, %.1f instructions a call\n", calls, instructions / calls
  }' "$out"
