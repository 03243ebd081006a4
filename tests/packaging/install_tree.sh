#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` into an empty prefix, as a user installs: the programs, the manual pages, the
# completion, the DOS programs and the samples where they belong, and the installed htprint and
# htview printing an installed sample on their own, htprint's PDF preview with the PDF writer it
# loads from where it was installed.
set -u
cmake=$1
build=$2
dos_build=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || {
  cat "$prefix.log" >&2
  rm -f "$prefix.log"
  exit 1
}
rm -f "$prefix.log"

expected=(share/man/man5/huetrace-machine.conf.5.gz share/man/man5/huetrace-settings.5.gz
          share/huetrace/samples/colour80.bin share/huetrace/samples/cga320x200.png
          share/huetrace/samples/art.ans
          share/doc/huetrace/README.md share/doc/huetrace/copyright share/doc/huetrace/changelog.gz)
for program in ht htcfg htprint htview htkeys; do
  expected+=("bin/$program" "share/man/man1/$program.1.gz"
             "share/bash-completion/completions/$program")
done
[ "$dos_build" = ON ] && expected+=(share/huetrace/dos/HT.COM share/huetrace/dos/HTCFG.COM share/huetrace/dos/HTLPT.COM)
for file in "${expected[@]}"; do
  [ -s "$prefix/$file" ] || fail "no $file"
done
for program in ht htcfg htprint htview htkeys; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done
if [ -e "$prefix/bin/make_samples" ] || [ -e "$prefix/bin/huetrace_tests" ]; then
  fail "the project's own tools are installed"
fi

cd "$prefix" || exit 1
"$prefix/bin/htprint" -o colour80.prn "$prefix/share/huetrace/samples/colour80.bin" ||
  fail "the installed htprint exits with $?"
"$prefix/bin/htview" colour80.prn || fail "the installed htview exits with $?"
[ -s colour80.png ] || fail "no picture of the installed sample"
"$prefix/bin/htprint" -o cga.prn --preview cga.pdf "$prefix/share/huetrace/samples/cga320x200.png" ||
  fail "the installed htprint's PDF preview exits with $?"
[ "$(head -c 5 cga.pdf 2>/dev/null)" = "%PDF-" ] || fail "no PDF preview from the installed htprint"
exit $((failures > 0))
