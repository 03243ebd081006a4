# SPDX-License-Identifier: MIT
# What the DOS scenarios (dosbox-scenario, qemu-scenario) share: skipping, failing, and the checks
# of the files a DOS session left. Sourced; the scenario sets `drive` (the folder of DOS's files),
# `htprint`, and counts `failures`.

# Exits 77 (skipped) for what is missing, unless HUETRACE_REQUIRE_DOS_BUILD=1 demands it.
skip() {
  if [ "${HUETRACE_REQUIRE_DOS_BUILD:-0}" = 1 ]; then
    echo "required but missing: $1" >&2
    exit 1
  fi
  echo "skipped: $1"
  exit 77
}

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

expect_exit_code() {
  local name=$1 expected=$2 file=$drive/$1.RC
  if [ ! -f "$file" ]; then
    fail "$name left no exit code"
  elif [ "$(tr -d '\r\n ' < "$file")" != "$expected" ]; then
    fail "$name ended with exit code $(tr -d '\r\n ' < "$file"), expected $expected"
  fi
}

# The whole text screen saved as FILE is the one in screens/NAME.txt beside this file, every
# character and attribute (as screen-picture shows them).
expect_screen() {
  local file=$1 name=$2 checks
  checks=$(dirname "${BASH_SOURCE[0]}")
  if [ ! -f "$file" ]; then
    fail "no screen saved for $name"
  elif ! "$checks/screen-picture" "$file" | diff -u "$checks/screens/$name.txt" - >&2; then
    fail "the screen differs from screens/$name.txt (above)"
  fi
}

same_bytes() {
  local what=$1 actual=$2 expected=$3
  if [ ! -s "$actual" ]; then
    fail "$what: nothing was printed"
  elif ! cmp -s "$actual" "$expected"; then
    fail "$what: the printer stream ($(stat -c %s "$actual") bytes) differs from htprint's" \
         "($(stat -c %s "$expected") bytes) at byte $(cmp "$actual" "$expected" | awk '{print $5}')"
  fi
}

# What htprint makes of a saved screen with the settings given: the bytes HT.COM must have sent.
htprint_stream() {
  local out=$1 mode=$2 screen=$3
  shift 3
  "$htprint" --mode "$mode" "$@" -o "$out" "$screen" ||
    fail "htprint failed on $screen"
}

# The most memory HT may keep resident, in bytes: the blocks it owns in DOS's chain after it
# installed. Lower it whenever HT gets smaller, so that growth shows.
ht_resident_bytes=30016

# FILE (HTTEST MEMORY's) says how many bytes HT keeps.
expect_resident_size() {
  local kept
  kept=$(tr -d '\r\n ' < "$drive/$1" 2>/dev/null)
  if [ -z "$kept" ]; then
    fail "no memory report"
  elif [ "$kept" -gt "$ht_resident_bytes" ]; then
    fail "HT keeps $kept bytes resident, more than the $ht_resident_bytes it may"
  else
    echo "HT keeps $kept bytes resident (at most $ht_resident_bytes)"
  fi
}

# What PRINTS.COM prints, a line for each way of printing, in its order.
printed_by_prints() {
  printf 'BIOS\r\nFN05\r\nOPEN PRN\r\nCREATE LPT1\r\nDEV PRN\r\nDUPLICATE\r\nHANDLE 4\r\nBIOS\r\n' > "$1"
}
