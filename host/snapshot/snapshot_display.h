// SPDX-License-Identifier: MIT
// Puts a snapshot into the virtual PC's display, as the program that drew the screen would have
// left it: the mode set through the BIOS, text cells in display memory from its first byte, the
// page made active, pixels on page 0.
#pragma once

#include "host/snapshot/snapshot.h"
#include "platform/virtual/machine.h"

namespace huetrace::host {

void show_snapshot(Pc& pc, const ScreenSnapshot& snapshot);

}  // namespace huetrace::host
