// SPDX-License-Identifier: MIT
// The boxed logo that opens a printed header: a double frame in Green, the product name in block
// letters in Cyan, the maker's name in Orange. Codes 0x80 and up print as the PC graphics
// characters under the character table the header selects.
#pragma once

#include <array>
#include <cstdint>

#include "pc/common/cp437_characters.h"
#include "pc/ht/dump/private/byte_string.h"
#include "platform/ascii.h"

namespace huetrace {

namespace logo_ink {
inline constexpr std::uint8_t frame = 0x06;    // Green
inline constexpr std::uint8_t artwork = 0x02;  // Cyan
inline constexpr std::uint8_t maker = 0x05;    // Orange
}  // namespace logo_ink

// A block letter: three columns by five half-lines, '#' inked. Each printed line carries two
// half-lines as a full, upper-half or lower-half block, so a row of glyphs over three lines has
// one half-line to spare: the upper row leaves it below, the lower row above, and the two words
// stand apart instead of running into one another.
inline constexpr std::size_t glyph_half_lines = 5;

struct Glyph {
  char letter;
  std::array<const char*, glyph_half_lines> dots;
};

inline constexpr std::array<Glyph, 7> logo_font = {{
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'C', {"###", "#..", "#..", "#..", "###"}},
}};

// The product name on two rows of glyphs; the maker's name beside the second row.
inline constexpr std::array<const char*, 2> logo_words = {"HUET", "RACE"};
inline constexpr std::array<const char*, 3> maker_fields = {"  made by   ", "  Quillon   ",
                                                            "  Software  "};

inline constexpr std::size_t logo_inner_width = 34;  // columns between the vertical bars
inline constexpr std::size_t artwork_beside_maker = 22;
inline constexpr std::size_t maker_field_width = 12;
inline constexpr std::size_t glyph_width = 3;
inline constexpr std::size_t glyph_lines = 3;
inline constexpr std::size_t glyph_margin = 2;  // before the first glyph
inline constexpr std::size_t glyph_gap = 2;     // between glyphs

static_assert(artwork_beside_maker + maker_field_width == logo_inner_width);
static_assert(text_length(maker_fields[0]) == maker_field_width &&
              text_length(maker_fields[1]) == maker_field_width &&
              text_length(maker_fields[2]) == maker_field_width);

inline constexpr std::size_t ink_change_size = 3;  // ESC "r" n
inline constexpr std::size_t frame_line_size = 1 + logo_inner_width + 1 + 2;
inline constexpr std::size_t art_line_size =
    1 + ink_change_size + logo_inner_width + ink_change_size + 1 + 2;
inline constexpr std::size_t maker_line_size = art_line_size + ink_change_size;
inline constexpr std::size_t logo_box_size =
    2 * frame_line_size + glyph_lines * art_line_size + glyph_lines * maker_line_size;

constexpr const Glyph& glyph_of(char letter) {
  for (const Glyph& glyph : logo_font) {
    if (glyph.letter == letter)
      return glyph;
  }
  return logo_font[0];
}

constexpr std::uint8_t block_for(bool upper_inked, bool lower_inked) {
  if (upper_inked && lower_inked)
    return cp437::full_block;
  if (upper_inked)
    return cp437::upper_half_block;
  if (lower_inked)
    return cp437::lower_half_block;
  return ' ';
}

constexpr bool is_inked(const Glyph& glyph, std::size_t half_line, std::size_t column) {
  return half_line < glyph_half_lines && glyph.dots[half_line][column] == '#';
}

// One printed line (0 to 2) of a row of glyphs whose first dots stand `top` half-lines down,
// padded with spaces to `columns`.
template <std::size_t Size>
constexpr void put_glyph_line(ByteString<Size>& out, const char* word, std::size_t top,
                              std::size_t line, std::size_t columns) {
  const std::size_t start = out.length;
  out.repeat(' ', glyph_margin);
  for (const char* letter = word; *letter != '\0'; ++letter) {
    if (letter != word)
      out.repeat(' ', glyph_gap);
    const Glyph& glyph = glyph_of(*letter);
    for (std::size_t column = 0; column < glyph_width; ++column) {
      // Half-lines above `top` wrap to large values and count as blank.
      out.put(block_for(is_inked(glyph, 2 * line - top, column),
                        is_inked(glyph, 2 * line + 1 - top, column)));
    }
  }
  out.repeat(' ', columns - (out.length - start));
}

consteval std::array<std::uint8_t, logo_box_size> make_logo_box() {
  using ascii::carriage_return, ascii::escape, ascii::line_feed;
  ByteString<logo_box_size> out;
  out.put(cp437::double_top_left).repeat(cp437::double_horizontal, logo_inner_width);
  out.put(cp437::double_top_right, carriage_return, line_feed);
  for (std::size_t line = 0; line < glyph_lines; ++line) {
    out.put(cp437::double_vertical, escape, 'r', logo_ink::artwork);
    put_glyph_line(out, logo_words[0], 0, line, logo_inner_width);
    out.put(escape, 'r', logo_ink::frame, cp437::double_vertical, carriage_return, line_feed);
  }
  for (std::size_t line = 0; line < glyph_lines; ++line) {
    out.put(cp437::double_vertical, escape, 'r', logo_ink::artwork);
    put_glyph_line(out, logo_words[1], 1, line, artwork_beside_maker);
    out.put(escape, 'r', logo_ink::maker, maker_fields[line]);
    out.put(escape, 'r', logo_ink::frame, cp437::double_vertical, carriage_return, line_feed);
  }
  out.put(cp437::double_bottom_left).repeat(cp437::double_horizontal, logo_inner_width);
  out.put(cp437::double_bottom_right, carriage_return, line_feed);
  return out.done();
}

}  // namespace huetrace
