// SPDX-License-Identifier: MIT
// Hot-key detection and deferred activation. The keyboard interrupt only records a request; the
// timer and DOS-idle interrupts serve it at the first moment the interrupted program, the BIOS
// and DOS can be left alone, and the timer drops it with the warble after too many tries.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace huetrace {

struct ResidentImage;

inline constexpr std::uint8_t hot_key_window_ticks = 10;  // about half a second between codes
inline constexpr std::uint8_t request_retry_checks = 8;

// The keyboard's bytes come to HT in one of two ways. keyboard_hook reads each from the port
// before the BIOS does, and relies on the controller giving the BIOS's read the same byte again,
// as a PC's does. A BIOS whose keyboard interrupt hands every byte it read to int 15h AH=4Fh
// (the keyboard intercept) gives it to keyboard_intercept_hook instead, and HT reads no port: some
// controllers (QEMU's) answer a second read with the next byte waiting, the one after an 0xE0
// prefix, and the BIOS would then take that key twice.
inline constexpr std::uint8_t keyboard_intercept_function = 0x4F;

bool keyboard_hook(Pc& pc, Registers& regs);            // int 09h
bool keyboard_intercept_hook(Pc& pc, Registers& regs);  // int 15h
bool timer_hook(Pc& pc, Registers& regs);               // int 08h
bool disk_hook(Pc& pc, Registers& regs);                // int 13h
bool idle_hook(Pc& pc, Registers& regs);                // int 28h

bool is_safe_to_pop_up(Pc& pc, const ResidentImage& image);

}  // namespace huetrace
