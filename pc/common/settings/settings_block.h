// SPDX-License-Identifier: MIT
// The 42-byte settings record. The same bytes, in the same layout, are HT's resident copy, a
// settings file and HTCFG's working copy; every transfer moves the whole block.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

namespace huetrace {

// The value of every ink-map entry: 0 to 7 are sent as the printer's colour number, 8 is the paper.
using InkCode = std::uint8_t;

namespace ink {
inline constexpr InkCode black = 0;
inline constexpr InkCode magenta = 1;
inline constexpr InkCode cyan = 2;
inline constexpr InkCode violet = 3;
inline constexpr InkCode yellow = 4;
inline constexpr InkCode orange = 5;
inline constexpr InkCode green = 6;
inline constexpr InkCode brown = 7;
inline constexpr InkCode white = 8;
inline constexpr std::uint8_t count = 9;
}  // namespace ink

// The names HTCFG shows, indexed by InkCode.
inline constexpr std::array<const char*, ink::count> ink_names = {
    "Black", "Magenta", "Cyan", "Violet", "Yellow", "Orange", "Green", "Brown", "White"};

// Files are not range-checked, so a map may hold any byte; wherever an ink is looked up, a code
// above White counts as White.
constexpr InkCode ink_in_range(std::uint8_t code) {
  return code > ink::white ? ink::white : code;
}

// The bits of `options`. 0x02, 0x08 and 0x10 have no meaning and stay zero.
namespace option {
inline constexpr std::uint8_t no_header = 0x01;
inline constexpr std::uint8_t bw_invert = 0x04;
inline constexpr std::uint8_t landscape = 0x20;
inline constexpr std::uint8_t wide_printer = 0x40;
inline constexpr std::uint8_t half_density = 0x80;
}  // namespace option

struct SettingsBlock {
  std::uint8_t checksum = 0;
  std::array<std::uint8_t, 2> magic = {};
  std::uint8_t revision = 0;  // carried unchanged; nothing tests it
  std::uint8_t options = 0;
  std::array<std::uint8_t, 2> reserved1 = {};
  std::uint8_t magnify = 0;               // 1, 2, 3, 4 or 6
  std::uint8_t lpt_port = 0;              // BIOS printer number: 0 is LPT1
  std::array<InkCode, 8> text_inks = {};  // by foreground colour (attribute AND 7)
  std::array<InkCode, 4> cga_inks = {};   // by pixel value in modes 4 to 6
  std::array<InkCode, 8> ega_inks = {};   // by pixel value AND 7 in modes 0Dh to 10h
  std::uint8_t cga_inverse = 0;           // trades places with colour 0 under bw_invert
  std::uint8_t ega_inverse = 0;
  std::uint8_t hot_key = 0;  // index into the activation key table
  std::array<std::uint8_t, 10> reserved2 = {};

  constexpr bool has(std::uint8_t option_bit) const { return (options & option_bit) != 0; }
  constexpr void set(std::uint8_t option_bit) {
    options = static_cast<std::uint8_t>(options | option_bit);
  }
};

inline constexpr std::uint16_t settings_size = 42;  // what a file read and each transfer move
inline constexpr std::uint16_t installer_checked_span = 40;  // byte 0 and the 39 bytes after it
inline constexpr std::array<std::uint8_t, 2> settings_magic = {'K', 'X'};

using SettingsBytes = std::array<std::uint8_t, settings_size>;

constexpr SettingsBytes settings_bytes(const SettingsBlock& block) {
  return std::bit_cast<SettingsBytes>(block);
}
constexpr SettingsBlock settings_from_bytes(const SettingsBytes& bytes) {
  return std::bit_cast<SettingsBlock>(bytes);
}

static_assert(std::is_trivially_copyable_v<SettingsBlock>);
static_assert(sizeof(SettingsBlock) == settings_size);
// Each field at its file offset: a block whose every byte holds its own offset reads back so.
static_assert([] {
  SettingsBytes numbered = {};
  for (std::uint8_t i = 0; i < settings_size; ++i)
    numbered[i] = i;
  const SettingsBlock block = settings_from_bytes(numbered);
  return block.checksum == 0 && block.magic[0] == 1 && block.revision == 3 && block.options == 4 &&
         block.reserved1[0] == 5 && block.magnify == 7 && block.lpt_port == 8 &&
         block.text_inks[0] == 9 && block.cga_inks[0] == 17 && block.ega_inks[0] == 21 &&
         block.cga_inverse == 29 && block.ega_inverse == 30 && block.hot_key == 31 &&
         block.reserved2[0] == 32 && block.reserved2[9] == 41;
}());

// The factory settings; HT's built-in block and HTCFG's defaults differ only in `revision`.
constexpr SettingsBlock factory_settings(std::uint8_t revision) {
  SettingsBlock block;
  block.magic = settings_magic;
  block.revision = revision;
  block.magnify = 2;
  block.text_inks = {ink::black,  ink::violet,  ink::green, ink::cyan,
                     ink::orange, ink::magenta, ink::brown, ink::black};
  block.cga_inks = {ink::black, ink::violet, ink::magenta, ink::white};
  block.ega_inks = {ink::black,  ink::violet,  ink::green,  ink::cyan,
                    ink::orange, ink::magenta, ink::yellow, ink::white};
  block.cga_inverse = 3;
  block.ega_inverse = 7;
  return block;
}

inline constexpr SettingsBlock builtin_block = factory_settings(0x22);  // HT's
inline constexpr SettingsBlock default_block = factory_settings(0x10);  // HTCFG's

// 0xAA plus bytes 1 to 41, modulo 256. Only a save to a file stores it.
std::uint8_t settings_checksum(const SettingsBlock& block);

// Which reader checks a settings file: HTCFG's load sums bytes 1 to 41, HT's installer only bytes
// 1 to 39. The two agree on every file the system writes, whose bytes 40 and 41 are zero.
enum class SettingsReader : std::uint8_t { utility, installer };

// The magic letters and the checksum as `reader` tests them; no other field is range-checked.
bool is_valid_settings_file(const SettingsBlock& block, SettingsReader reader);

}  // namespace huetrace
