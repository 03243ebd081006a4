// SPDX-License-Identifier: MIT
// HTLPT.COM: a printer port into a file, for DOS machines and emulators without a printer. Its
// record is HtlptImage, the one static of the program; the installer runs in the part of the
// program that staying resident gives back.
#include <cstddef>

#include "pc/htlpt/installer/htlpt_installer.h"
#include "platform/dos/dos_pc.h"

namespace huetrace {
namespace {

[[gnu::section(".resident_image")]] constinit HtlptImage image;

}  // namespace

int dos_program_main(Pc& pc) {
  // The file printer stays resident; the installer's state behind it goes with the transient part.
  HUETRACE_RESIDENT_PART_ENDS(image, offsetof(HtlptImage, installer));
  use_program_data(pc, &image);
  install_htlpt(pc);
  return htlpt_exit::installed;  // the installer ends the program on every path
}

}  // namespace huetrace
