#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual pages as man shows them: no warnings from mandoc's lint or from groff, and every
# option a program takes (from its option table) named in its page.
set -u
command_lines=$1
folder=$2
shift 2
have_mandoc=$(command -v mandoc)
have_groff=$(command -v groff)
if [ -z "$have_mandoc" ] && [ -z "$have_groff" ]; then
  echo "neither mandoc nor groff is installed" >&2
  exit 77
fi
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for page in "$@"; do
  path=$folder/$page
  if [ -n "$have_mandoc" ]; then
    lint=$(mandoc -T lint -W warning "$path" 2>&1) || fail "$page: mandoc lint: $lint"
    [ -z "$lint" ] || fail "$page: mandoc lint: $lint"
  fi
  if [ -n "$have_groff" ]; then
    warnings=$(groff -ww -z -mandoc "$path" 2>&1)
    [ -z "$warnings" ] || fail "$page: groff: $warnings"
  fi
  case $page in
    *.1) ;;
    *) continue ;;
  esac
  # The page as a terminal shows it, without the overstrikes of bold and underlined letters.
  if [ -n "$have_mandoc" ]; then
    text=$(mandoc -T ascii "$path" | sed $'s/.\b//g')
  else
    text=$(groff -mandoc -T ascii -P -c "$path" 2>/dev/null | sed $'s/.\b//g')
  fi
  options=$("$command_lines" options "${page%.1}") || { fail "$page: no option table"; continue; }
  [ -n "$options" ] || fail "$page: no options listed for ${page%.1}"
  for option in $options; do
    # The option as a word of its own: not a part of a longer option's name.
    grep -Eq -- "(^|[^[:alnum:]-])$option([^[:alnum:]-]|$)" <<< "$text" ||
      fail "$page does not name $option"
  done
done
exit $((failures > 0))
