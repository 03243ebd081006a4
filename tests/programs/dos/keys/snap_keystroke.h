// SPDX-License-Identifier: MIT
// The keystroke KEYS types for the word SNAP, which SCRCAP takes away as the moment to keep the
// screen: Space's scan code with the character 0xFF, which no keyboard sends.
#pragma once

#include <cstdint>

namespace huetrace {

inline constexpr std::uint16_t snap_keystroke = 0x39FF;

}  // namespace huetrace
