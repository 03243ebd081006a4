// SPDX-License-Identifier: MIT
#include "host/snapshot/private/snapshot_utf8.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "host/printer/cp437.h"

namespace huetrace::host {
namespace {

constexpr char32_t last_ascii = 0x7F;
constexpr std::uint8_t unknown = '?';
constexpr std::uint8_t blank = ' ';

// The arms of the box drawing characters U+2500 to U+257F, two bits each from the lowest: up,
// right, down, left; 0 none, 1 light, 2 heavy, 3 double. Dashed lines have the arms of the solid
// ones, arcs those of the corners; the diagonals have none.
constexpr char32_t first_box_piece = 0x2500;
// clang-format off
constexpr std::array<std::uint8_t, 128> box_arms = {
    0x44, 0x88, 0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x14, 0x18, 0x24, 0x28,
    0x50, 0x90, 0x60, 0xA0, 0x05, 0x09, 0x06, 0x0A, 0x41, 0x81, 0x42, 0x82, 0x15, 0x19, 0x16, 0x25,
    0x26, 0x1A, 0x29, 0x2A, 0x51, 0x91, 0x52, 0x61, 0x62, 0x92, 0xA1, 0xA2, 0x54, 0x94, 0x58, 0x98,
    0x64, 0xA4, 0x68, 0xA8, 0x45, 0x85, 0x49, 0x89, 0x46, 0x86, 0x4A, 0x8A, 0x55, 0x95, 0x59, 0x99,
    0x56, 0x65, 0x66, 0x96, 0x5A, 0xA5, 0x69, 0x9A, 0xA9, 0xA6, 0x6A, 0xAA, 0x44, 0x88, 0x11, 0x22,
    0xCC, 0x33, 0x1C, 0x34, 0x3C, 0xD0, 0x70, 0xF0, 0x0D, 0x07, 0x0F, 0xC1, 0x43, 0xC3, 0x1D, 0x37,
    0x3F, 0xD1, 0x73, 0xF3, 0xDC, 0x74, 0xFC, 0xCD, 0x47, 0xCF, 0xDD, 0x77, 0xFF, 0x14, 0x50, 0x41,
    0x05, 0x00, 0x00, 0x00, 0x40, 0x01, 0x04, 0x10, 0x80, 0x02, 0x08, 0x20, 0x48, 0x21, 0x84, 0x12,
};
// clang-format on
constexpr unsigned arm_count = 4;
constexpr unsigned arm_bits = 2;
constexpr std::uint8_t arm_mask = 0x03;
constexpr std::uint8_t heavy_arm = 2;
constexpr std::uint8_t light_arm = 1;

std::optional<std::uint8_t> arms_of(char32_t character) {
  if (character < first_box_piece || character >= first_box_piece + box_arms.size())
    return std::nullopt;
  return box_arms[character - first_box_piece];
}

// Heavy arms made light, and a half line (one arm) made a whole one, as code page 437 draws them.
std::uint8_t nearest_pc_arms(std::uint8_t arms) {
  unsigned present = 0;
  unsigned lone = 0;
  std::uint8_t out = 0;
  for (unsigned arm = 0; arm < arm_count; ++arm) {
    std::uint8_t weight = (arms >> (arm * arm_bits)) & arm_mask;
    if (weight == 0)
      continue;
    if (weight == heavy_arm)
      weight = light_arm;
    ++present;
    lone = arm;
    out = static_cast<std::uint8_t>(out | weight << (arm * arm_bits));
  }
  if (present == 1) {
    const unsigned opposite = (lone + 2) % arm_count;
    out = static_cast<std::uint8_t>(out | ((out >> (lone * arm_bits)) & arm_mask)
                                              << (opposite * arm_bits));
  }
  return out;
}

std::optional<std::uint8_t> pc_code_of_glyph(char32_t character) {
  for (unsigned code = 1; code <= 0xFF; ++code) {
    if (cp437_glyph(static_cast<std::uint8_t>(code)) == character)
      return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

std::optional<std::uint8_t> pc_box_piece(std::uint8_t arms) {
  for (unsigned code = 0x80; code <= 0xFF; ++code) {
    if (arms_of(cp437_glyph(static_cast<std::uint8_t>(code))) == arms && arms != 0)
      return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

// Characters the PC draws with another code of its own, or writes in ASCII.
struct NearForm {
  char32_t character;
  std::string_view codes;
};
// clang-format off
constexpr NearForm near_forms[] = {
    // Letters and symbols with a look-alike among the PC's.
    {0x03B2, "\xE1"}, {0x03BC, "\xE6"}, {0x2126, "\xEA"}, {0x03D5, "\xED"}, {0x2205, "\xED"},
    {0x2208, "\xEE"}, {0x2211, "\xE4"}, {0x2713, "\xFB"}, {0x2714, "\xFB"}, {0x25CF, "\x07"},
    {0x25AA, "\xFE"}, {0x25FC, "\xFE"}, {0x25B6, "\x10"}, {0x25B8, "\x10"}, {0x25C0, "\x11"},
    {0x25C2, "\x11"}, {0x2016, "\xBA"},
    // Blocks: the nearest of the PC's halves, full block and shades.
    {0x2581, "\xDC"}, {0x2582, "\xDC"}, {0x2583, "\xDC"}, {0x2585, "\xDB"}, {0x2586, "\xDB"},
    {0x2587, "\xDB"}, {0x2589, "\xDB"}, {0x258A, "\xDB"}, {0x258B, "\xDB"}, {0x258D, "\xDD"},
    {0x258E, "\xDD"}, {0x258F, "\xDD"}, {0x2594, "\xDF"}, {0x2595, "\xDE"}, {0x2596, "\xDC"},
    {0x2597, "\xDC"}, {0x2598, "\xDF"}, {0x259D, "\xDF"}, {0x2599, "\xDB"}, {0x259B, "\xDB"},
    {0x259C, "\xDB"}, {0x259F, "\xDB"}, {0x259A, "\xB1"}, {0x259E, "\xB1"},
    // Diagonals of the box drawing block.
    {0x2571, "/"}, {0x2572, "\\"}, {0x2573, "X"},
    // Punctuation and signs in ASCII.
    {0x00A9, "(c)"}, {0x00AE, "(R)"}, {0x00BE, "3/4"}, {0x0132, "IJ"}, {0x0133, "ij"},
    {0x0152, "OE"}, {0x0153, "oe"}, {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"}, {0x2013, "-"},
    {0x2014, "-"}, {0x2015, "-"}, {0x2018, "'"}, {0x2019, "'"}, {0x201A, ","}, {0x201B, "'"},
    {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""}, {0x2020, "+"}, {0x2021, "+"},
    {0x2024, "."}, {0x2025, ".."}, {0x2026, "..."}, {0x2027, "-"}, {0x2030, "%"}, {0x2032, "'"},
    {0x2033, "\""}, {0x2039, "<"}, {0x203A, ">"}, {0x2044, "/"}, {0x2122, "TM"}, {0x2212, "-"},
    {0x2215, "/"}, {0x2217, "*"}, {0x2223, "|"}, {0x2236, ":"}, {0x223C, "~"}, {0x2260, "/="},
    {0x2022, "\x07"},
};
// clang-format on

// The ASCII letter of each of U+00A0 to U+017F with its accent or stroke left out ('*': none);
// those the PC has are found among its own glyphs first.
constexpr char32_t first_latin = 0xA0;
constexpr std::string_view latin_letters =
    " *****|*\"*a**-*-**23'***,1o*11**AAAAAA*CEEEEIIII"
    "DNOOOOOxOUUUUY**aaaaaa*ceeeeiiiidnooooo*ouuuuy*y"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIi"
    "Ii**JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo**RrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
constexpr char no_letter = '*';
static_assert(latin_letters.size() == 0x180 - first_latin);

// Ranges of characters a terminal gives two cells (East Asian wide and full-width, emoji).
constexpr std::pair<char32_t, char32_t> wide_ranges[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x3029},
    {0x302E, 0x303E},   {0x3041, 0x3096},   {0x309B, 0x3247},   {0x3250, 0x4DBF},
    {0x4E00, 0xA4C6},   {0xA960, 0xA97C},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6B},   {0xFF01, 0xFF60},   {0xFFE0, 0xFFE6},
    {0x16FE0, 0x16FE3}, {0x16FF0, 0x18D08}, {0x1AFF0, 0x1B2FB}, {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F265},
    {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393},
    {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4},
    {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D},
    {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
    {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC},
    {0x1F7E0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF},
    {0x1FA70, 0x1FAF6}, {0x20000, 0x3FFFD},
};

// Characters that take no cell of their own: the combining marks a terminal puts over the cell
// before, the variation selectors and the zero-width spaces and joiners.
constexpr std::pair<char32_t, char32_t> zero_width_ranges[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   {0x200B, 0x200D},
    {0x2060, 0x2060}, {0x20D0, 0x20FF},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF}, {0x1F3FB, 0x1F3FF}, {0xE0100, 0xE01EF},
};

// Full-width forms of ASCII, FF01h to FF5Eh, and their narrow letters.
constexpr char32_t first_full_width = 0xFF01;
constexpr char32_t last_full_width = 0xFF5E;
constexpr char32_t full_width_offset = 0xFF01 - '!';

bool in_ranges(std::span<const std::pair<char32_t, char32_t>> ranges, char32_t character) {
  return std::any_of(ranges.begin(), ranges.end(), [character](const auto& range) {
    return character >= range.first && character <= range.second;
  });
}

Cp437Cells cells_of(std::string_view codes) {
  Cp437Cells cells;
  for (const char code : codes)
    cells.codes[cells.count++] = static_cast<std::uint8_t>(code);
  return cells;
}

Cp437Cells one_cell(std::uint8_t code) {
  return Cp437Cells{{code}, 1};
}

// The character in one cell, however near its form.
Cp437Cells narrow_cells(char32_t character) {
  if (character <= last_ascii)
    return one_cell(static_cast<std::uint8_t>(character));
  if (const auto code = pc_code_of_glyph(character))
    return one_cell(*code);
  for (const NearForm& form : near_forms) {
    if (form.character == character)
      return cells_of(form.codes);
  }
  if (const auto arms = arms_of(character)) {
    if (const auto piece = pc_box_piece(nearest_pc_arms(*arms)))
      return one_cell(*piece);
  }
  if (character >= first_latin && character < first_latin + latin_letters.size() &&
      latin_letters[character - first_latin] != no_letter) {
    return one_cell(static_cast<std::uint8_t>(latin_letters[character - first_latin]));
  }
  if (character >= first_full_width && character <= last_full_width)
    return one_cell(static_cast<std::uint8_t>(character - full_width_offset));
  return one_cell(unknown);
}

}  // namespace

std::optional<Utf8Character> decode_utf8(std::span<const std::uint8_t> bytes, std::size_t at) {
  const std::uint8_t lead = bytes[at];
  if (lead <= last_ascii)
    return Utf8Character{lead, 1};
  // The lead byte gives the length; the shortest form for that length starts at `least`.
  struct Form {
    std::uint8_t lead_low, lead_high;
    std::size_t length;
    char32_t least;
  };
  constexpr Form forms[] = {
      {0xC2, 0xDF, 2, 0x80}, {0xE0, 0xEF, 3, 0x800}, {0xF0, 0xF4, 4, 0x10000}};
  const auto form = std::find_if(std::begin(forms), std::end(forms), [lead](const Form& f) {
    return lead >= f.lead_low && lead <= f.lead_high;
  });
  if (form == std::end(forms) || bytes.size() - at < form->length)
    return std::nullopt;
  char32_t character = lead & (0x7F >> form->length);
  for (std::size_t i = 1; i < form->length; ++i) {
    const std::uint8_t next = bytes[at + i];
    if ((next & 0xC0) != 0x80)
      return std::nullopt;
    character = character << 6 | (next & 0x3F);
  }
  constexpr char32_t last_character = 0x10FFFF;
  const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
  if (character < form->least || character > last_character || surrogate)
    return std::nullopt;
  return Utf8Character{character, form->length};
}

bool reads_as_utf8(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t telling_length = 3;
  bool telling = false;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto decoded = decode_utf8(bytes, at);
    if (!decoded)
      return false;
    telling = telling || decoded->length >= telling_length;
    at += decoded->length;
  }
  return telling;
}

Cp437Cells cp437_cells(char32_t character) {
  if (in_ranges(zero_width_ranges, character))
    return {};
  Cp437Cells cells = narrow_cells(character);
  if (in_ranges(wide_ranges, character) && cells.count == 1)
    cells.codes[cells.count++] = blank;
  return cells;
}

}  // namespace huetrace::host
