// SPDX-License-Identifier: MIT
// What a printable byte prints under the character table and the international character set the
// stream chose (ESC t, ESC ( t, ESC R).
#pragma once

#include <cstdint>

namespace huetrace::printer {

// The international character sets of ESC R: USA (0) to Korea (13).
inline constexpr std::uint8_t international_sets = 14;

// The character `code` (below 0x80) prints in the international set `set`: the twelve codes that
// differ from country to country, and ASCII for the rest (and for a set there is not).
char32_t international_character(std::uint8_t set, std::uint8_t code);

// The sets' characters that code page 437 has no printable byte for (the section sign is only
// among its control pictures), which the typeface holds too.
inline constexpr char32_t characters_beyond_cp437[] = {U'\u00D8', U'\u00F8', U'\u00A4',
                                                       U'\u00A8', U'\u20A9', U'\u00A7'};

}  // namespace huetrace::printer
