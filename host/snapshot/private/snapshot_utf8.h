// SPDX-License-Identifier: MIT
// Text in UTF-8 shown on a PC's text screen: each character as the code page 437 cells a terminal
// gives it, so that a pane prints as it is shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace huetrace::host {

struct Utf8Character {
  char32_t character = 0;
  std::size_t length = 0;  // bytes
};

// The character whose UTF-8 form starts at `at`; none where the bytes there are not a whole,
// shortest form of one (a continuation byte alone, a cut, overlong or surrogate form).
std::optional<Utf8Character> decode_utf8(std::span<const std::uint8_t> bytes, std::size_t at);

// Whether the bytes are UTF-8 throughout and hold at least one character of three bytes or more
// (box lines, blocks, quotation marks, dashes, East Asian characters and emoji all are). Code page
// 437 art nearly never does: its frame pieces, shades and blocks (B0h to DFh) stand side by side,
// where UTF-8 needs continuation bytes (80h to BFh) after every lead byte, and a lead and one
// continuation byte, such as a block before a shade, are two of its bytes as often as a letter
// in UTF-8.
bool reads_as_utf8(std::span<const std::uint8_t> bytes);

// The cells of one character, code page 437 codes from left to right: its own code wherever the
// PC has its glyph (the pictures of 01h to 1Fh and 7Fh included), else the nearest light or double
// box line, block or symbol, else its ASCII form (several cells for a few, such as "..."), else
// '?'. A wide character (East Asian, emoji) takes two cells, the second blank; a combining one
// and the joiners none.
struct Cp437Cells {
  std::array<std::uint8_t, 3> codes = {};
  std::uint8_t count = 0;
};
Cp437Cells cp437_cells(char32_t character);

}  // namespace huetrace::host
