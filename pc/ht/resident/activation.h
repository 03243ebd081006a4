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

bool keyboard_hook(Pc& pc, Registers& regs);  // int 09h
bool timer_hook(Pc& pc, Registers& regs);     // int 08h
bool disk_hook(Pc& pc, Registers& regs);      // int 13h
bool idle_hook(Pc& pc, Registers& regs);      // int 28h

bool is_safe_to_pop_up(Pc& pc, const ResidentImage& image);

}  // namespace huetrace
