// SPDX-License-Identifier: MIT
// The printer's characters: code page 437 (and the few characters of the international sets it
// lacks) in cells of 18 x 30 dots (10 per inch, 6 lines per inch).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "host/printer/private/character_tables.h"

namespace huetrace::printer {

inline constexpr int cell_width = 18;
inline constexpr int cell_height = 30;

// Bit x of row y is the dot at column x, row y of the cell.
using CellMask = std::array<std::uint32_t, cell_height>;

// A character's dots in its cell and how far proportional spacing moves past it (the font's
// advance, centred in the cell as the dots are).
struct Glyph {
  CellMask dots{};
  int advance = cell_width;
};

// Box-drawing, shade and block characters (0xB0-0xDF), drawn to the cell's edges so that they
// join their neighbours on the line and on the lines above and below; nothing for other codes.
std::optional<CellMask> drawn_character(std::uint8_t code);
inline bool is_drawn_character(std::uint8_t code) {
  return code >= 0xB0 && code <= 0xDF;
}

// The faces ESC k chooses by number in letter quality; draft has its own, the sans-serif face set
// on a coarser grid of dots.
inline constexpr std::uint8_t sans_serif_face = 1;
bool is_typeface(std::uint8_t number);

// Every code page 437 character: the drawn ones, and letters and signs from a font.
class Typeface {
 public:
  // The characters `font` lacks are `fallback`'s, or spaces. Stops the rendering
  // (printout_errors.h), naming the file, when it cannot be loaded.
  static Typeface load(const std::filesystem::path& font, const Typeface* fallback = nullptr);
  // The font of face `number` (ESC k) from the system's font folders, loaded once; stops the
  // rendering, naming the font and its Debian package, when it is not there. The sans-serif face
  // for a number no printer of the family has.
  static const Typeface& of_face(std::uint8_t number);

  // The glyph of a byte of code page 437; the control range prints its pictures.
  const Glyph& glyph(std::uint8_t code) const { return glyphs_[code]; }
  // The glyph of a character code page 437 lacks, one of characters_beyond_cp437; nothing for
  // any other.
  const Glyph* glyph_beyond_cp437(char32_t character) const;

 private:
  std::array<Glyph, 256> glyphs_{};
  std::array<Glyph, std::size(characters_beyond_cp437)> beyond_cp437_{};
};

}  // namespace huetrace::printer
