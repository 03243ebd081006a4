// SPDX-License-Identifier: MIT
// The PC graphics characters of code page 437 that HT's and HTCFG's screens and HT's printed logo
// are drawn with.
#pragma once

#include <cstdint>

namespace huetrace::cp437 {

inline constexpr std::uint8_t double_top_left = 0xC9;
inline constexpr std::uint8_t double_top_right = 0xBB;
inline constexpr std::uint8_t double_bottom_left = 0xC8;
inline constexpr std::uint8_t double_bottom_right = 0xBC;
inline constexpr std::uint8_t double_horizontal = 0xCD;
inline constexpr std::uint8_t double_vertical = 0xBA;
inline constexpr std::uint8_t double_tee_left = 0xCC;
inline constexpr std::uint8_t double_tee_right = 0xB9;
inline constexpr std::uint8_t full_block = 0xDB;
inline constexpr std::uint8_t upper_half_block = 0xDF;
inline constexpr std::uint8_t lower_half_block = 0xDC;
inline constexpr std::uint8_t up_arrow = 0x18;
inline constexpr std::uint8_t down_arrow = 0x19;

}  // namespace huetrace::cp437
