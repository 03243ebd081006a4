// SPDX-License-Identifier: MIT
// Places the linker script (com.ld) and the assembly entry code define.
#pragma once

#include <cstdint>

extern "C" {
extern const std::uint8_t huetrace_resident_end[];  // the end of what stays resident
extern const std::uint8_t huetrace_image_end[];     // the end of the program's image
extern std::uint32_t huetrace_dos_resume_esp;
extern const std::uint16_t huetrace_dos_slot_offsets[];
}
