// SPDX-License-Identifier: MIT
// HT's services on the BIOS keyboard interrupt: other programs identify the resident copy and
// fetch or replace its settings through int 16h; every other call goes on to the BIOS.
#pragma once

#include <cstdint>

#include "pc/common/settings/resident_service.h"
#include "platform/pc.h"

namespace huetrace {

struct ResidentImage;

bool service_hook(Pc& pc, Registers& regs);  // int 16h

// Copies the whole settings block in (put) or out (get) through the caller's DS:SI, byte by byte
// and unchecked, then takes the activation key from the resident block.
void copy_settings(Pc& pc, ResidentImage& image, const Registers& regs);

}  // namespace huetrace
