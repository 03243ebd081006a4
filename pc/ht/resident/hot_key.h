// SPDX-License-Identifier: MIT
// The activation keys HT knows, the resident signature text that names the current one, and the
// press-release-press-release sequence that keyboard_hook matches.
#pragma once

#include <array>
#include <cstdint>

namespace huetrace {

struct ResidentImage;

using KeyLabel = std::array<char, 6>;

struct HotKeyEntry {
  std::uint8_t scan_code = 0;  // make code; the release is this plus 0x80
  KeyLabel label = {};
};

constexpr KeyLabel key_label(const char (&text)[7]) {
  return {text[0], text[1], text[2], text[3], text[4], text[5]};
}

using HotKeyTable = std::array<HotKeyEntry, 4>;

inline constexpr HotKeyTable hot_key_entries = {{
    {0x1D, key_label(" CTRL ")},
    {0x2A, key_label("L SHFT")},
    {0x36, key_label("R SHFT")},
    {0x38, key_label(" ALT  ")},
}};

// The entry of the built-in key; a `hot_key` without an entry of its own selects it.
inline constexpr std::uint8_t ctrl_hot_key = 0;

inline constexpr std::uint8_t release_bit = 0x80;  // break code = make code XOR this

// The signature text; characters 19 to 24 hold the current key's label.
using Banner = std::array<char, 33>;
inline constexpr Banner initial_banner = {"KROMEX V2.2 Press <xxxxxx> twice"};
inline constexpr std::uint8_t banner_label_start = 19;
inline constexpr std::uint8_t banner_press_start = 12;  // "Press <label> twice", as HT shows it

inline constexpr std::uint8_t hot_key_sequence_length = 4;

struct HotKeySequence {
  std::uint8_t length = hot_key_sequence_length;
  std::array<std::uint8_t, hot_key_sequence_length> codes = {};
};

// Sets `hot_key_sequence` and the banner label from the resident settings' `hot_key`. The match
// position, the window and the flags are left alone.
void apply_hot_key(ResidentImage& image);

}  // namespace huetrace
