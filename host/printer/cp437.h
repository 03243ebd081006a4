// SPDX-License-Identifier: MIT
// Code page 437, the PC's character set, in Unicode: what the printer's character table 1 prints
// for the bytes above 0x7F, what a terminal draws for each screen byte, and which byte a character
// typed on the terminal stands for.
#pragma once

#include <cstdint>
#include <optional>

namespace huetrace {

// The glyph the PC shows for `byte`; the control range has its own pictures (0x01 a face, 0x18 an
// up arrow, ...), 0x00 is blank.
char32_t cp437_glyph(std::uint8_t byte);

// The byte whose glyph is `character`, when there is one.
std::optional<std::uint8_t> cp437_byte(char32_t character);

}  // namespace huetrace
