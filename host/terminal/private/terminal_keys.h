// SPDX-License-Identifier: MIT
// Keys typed on the terminal as the PC keyboard would have given them: BIOS keystrokes of scan
// code and character, extended keys with character 0.
#pragma once

#include <cstdint>
#include <optional>

namespace huetrace::host {

struct BiosKey {
  std::uint8_t scan_code = 0;
  std::uint8_t character = 0;
  friend constexpr bool operator==(BiosKey, BiosKey) = default;
};

// A character the terminal sent (Unicode), `alt` when it came as Escape and the character, which
// is how terminals send Alt+key. Characters code page 437 has no byte for give nothing.
std::optional<BiosKey> bios_key_for_character(char32_t character, bool alt);

// A key that curses decoded (KEY_UP, KEY_F(1), ...); keys the PC keyboard has no match for give
// nothing.
std::optional<BiosKey> bios_key_for_curses_key(int key);

}  // namespace huetrace::host
