// SPDX-License-Identifier: MIT
// The ASCII control characters by name: what the BIOS teletype, DOS command tails, screen
// snapshots, terminals and printer streams give a meaning to. One set for every side, the PC's
// programs, the platform and the host.
#pragma once

#include <cstdint>

namespace huetrace::ascii {

inline constexpr std::uint8_t bell = 0x07;
inline constexpr std::uint8_t backspace = 0x08;
inline constexpr std::uint8_t tab = 0x09;
inline constexpr std::uint8_t line_feed = 0x0A;
inline constexpr std::uint8_t vertical_tab = 0x0B;
inline constexpr std::uint8_t form_feed = 0x0C;
inline constexpr std::uint8_t carriage_return = 0x0D;
inline constexpr std::uint8_t shift_out = 0x0E;         // SO: a printer's double width
inline constexpr std::uint8_t shift_in = 0x0F;          // SI: a printer's condensed type
inline constexpr std::uint8_t device_control_2 = 0x12;  // DC2: a printer's condensed type ends
inline constexpr std::uint8_t device_control_4 = 0x14;  // DC4: a printer's double width ends
inline constexpr std::uint8_t cancel = 0x18;            // CAN: a printer's line is taken back
inline constexpr std::uint8_t end_of_file = 0x1A;       // SUB, which ends a DOS text file
inline constexpr std::uint8_t escape = 0x1B;
inline constexpr std::uint8_t first_printable = 0x20;  // the codes below it control
inline constexpr std::uint8_t del = 0x7F;

// Ctrl with a letter gives the letter's code less this: Ctrl+A is 0x01.
inline constexpr std::uint8_t control_offset = 0x40;

}  // namespace huetrace::ascii
