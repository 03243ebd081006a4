// HT's services on the BIOS keyboard interrupt: other programs identify the resident copy and
// fetch or replace its settings through int 16h; every other call goes on to the BIOS.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace huetrace {

struct ResidentImage;

// Function codes, in AX.
namespace service_function {
inline constexpr std::uint16_t identify = 0x3F3F;
inline constexpr std::uint16_t put_settings = 0x5544;  // DS:SI = 42 bytes to take
inline constexpr std::uint16_t get_settings = 0x5354;  // DS:SI = 42-byte buffer to fill
}  // namespace service_function

// Answers to `identify`, in AX: "KX" from this version, "CB" from an older one.
inline constexpr std::uint16_t current_reply = 0x4B58;
inline constexpr std::uint16_t old_reply = 0x4342;

bool service_hook(Pc& pc, Registers& regs);  // int 16h

// Copies the whole settings block in (put) or out (get) through the caller's DS:SI, byte by byte
// and unchecked, then takes the activation key from the resident block.
void copy_settings(Pc& pc, ResidentImage& image, const Registers& regs);

}  // namespace huetrace
