#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The generated bash completion, as bash calls it: options, their values (after a space, after
# '=' whether or not bash split the word there), operands, files filtered by extension.
set -u
completions=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
for program in ht htcfg htprint htview htkeys; do
  # shellcheck disable=SC1090
  source "$completions/$program" || fail "$program's completion does not load"
done

cd "$work" || exit 1
mkdir folder
touch screen.bin art.XB shot.png tune.ans notes.txt good.cfg OLD.CFG stream.prn

# complete WORD... : what the completion of the last word offers, sorted, on one line.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  local function
  function=$(complete -p "$1" | sed 's/.*-F \([^ ]*\).*/\1/')
  "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

check() {
  local expected=$1
  shift
  local got
  got=$(complete_words "$@")
  [ "$got" = "$expected" ] || fail "'$*' offers '$got', not '$expected'"
}

check "--format" htprint --fo
check "--help --hotkey" htkeys --h
check "--help --version" htcfg -
check "ansi bin png vcsa xb" htprint --format ""
check "ansi bin png vcsa xb" htprint --format =           # bash split --format= at the '='
check "vcsa" htprint --format = v
check "--format=vcsa" htprint --format=v              # '=' not a word break
check "OLD.CFG folder good.cfg" htprint --settings ""
check "art.XB folder screen.bin shot.png tune.ans" htprint ""
check "folder shot.png" htview -o ""
check "continuous" htview --page-length c
check "" htprint --mode ""
check "folder stream.prn" htview ""
check "OLD.CFG folder good.cfg" ht ""
check "40 80" htprint --columns ""
check "" htcfg ""
exit $((failures > 0))
