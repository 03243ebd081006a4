// SPDX-License-Identifier: MIT
// Making HT resident: what the installer finds out about DOS and the machine, and the set-up of
// the resident image and its hooks that follows from it.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace huetrace {

// What the installer has found before it hooks anything.
struct ResidentSetup {
  FarPtr indos_ptr;
  FarPtr critical_error_ptr;
  bool dos3 = false;                // DOS major version 3 or later
  std::uint16_t psp = 0;            // HT's own PSP segment
  FarPtr dta;                       // HT's DTA as DOS set it at start
  bool keyboard_intercept = false;  // the BIOS hands every keyboard byte to int 15h AH=4Fh
};

// Prepares the pop-up context and the flags, keeps the previous handlers of int 08h, 09h (15h
// with the keyboard intercept), 13h, 16h, 21h and 28h, points int 23h at null_handler for the
// rest of the installation, and hooks the six vectors, in the installer's order. The activation
// key must already be applied.
void hook_resident_handlers(Pc& pc, const ResidentSetup& setup);

}  // namespace huetrace
