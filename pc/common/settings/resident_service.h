// SPDX-License-Identifier: MIT
// The resident service interrupt as both programs speak it: int 16h with a function code in AX and
// the settings block at DS:SI. A resident HT answers `identify` with its reply word; with no HT
// resident the BIOS gets the call and answers nothing useful.
#pragma once

#include <cstdint>

namespace huetrace {

// Function codes, in AX.
namespace service_function {
inline constexpr std::uint16_t identify = 0x3F3F;
inline constexpr std::uint16_t put_settings = 0x5544;  // DS:SI = 42 bytes to take
inline constexpr std::uint16_t get_settings = 0x5354;  // DS:SI = 42-byte buffer to fill
}  // namespace service_function

// Answers to `identify`, in AX: "KX" from this version, "CB" from an older one. Any other value
// means that no HT is resident.
inline constexpr std::uint16_t current_reply = 0x4B58;
inline constexpr std::uint16_t old_reply = 0x4342;

}  // namespace huetrace
