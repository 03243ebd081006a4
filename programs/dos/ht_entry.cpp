// SPDX-License-Identifier: MIT
// HT.COM: the resident screen printer on a DOS PC. Its record is the resident image, the one
// static of the program; the installer runs in the part of the program that staying resident
// gives back.
#include <cstddef>
#include <cstdint>

#include "pc/ht/installer/installer.h"
#include "pc/ht/resident/resident_image.h"
#include "platform/dos/dos_pc.h"

namespace huetrace {
namespace {

[[gnu::section(".resident_image")]] constinit ResidentImage image;

}  // namespace

int dos_program_main(Pc& pc) {
  // Everything of the image up to the top of popup_stack stays resident; the installer's state
  // behind it goes with the rest of the transient part.
  HUETRACE_RESIDENT_PART_ENDS(image, offsetof(ResidentImage, popup_stack_area) + popup_stack_size);
  use_program_data(pc, &image);
  install_ht(pc);
  return installer_exit::installed;  // the installer ends the program on every path
}

}  // namespace huetrace
