// SPDX-License-Identifier: MIT
#include "host/terminal/private/terminal_keys.h"

#include <gtest/gtest.h>
#include <ncursesw/curses.h>

namespace huetrace::host {
namespace {

// Scan codes of the PC keyboard (set 1), as the BIOS puts them into its buffer.
struct CursesKeyCase {
  int key;
  BiosKey expected;
};

TEST(TerminalKeys, CursesKeysBecomeExtendedKeys) {
  const CursesKeyCase cases[] = {
      {KEY_F(1), {0x3B, 0}},  {KEY_F(2), {0x3C, 0}},      {KEY_F(10), {0x44, 0}},
      {KEY_UP, {0x48, 0}},    {KEY_DOWN, {0x50, 0}},      {KEY_LEFT, {0x4B, 0}},
      {KEY_RIGHT, {0x4D, 0}}, {KEY_HOME, {0x47, 0}},      {KEY_END, {0x4F, 0}},
      {KEY_PPAGE, {0x49, 0}}, {KEY_NPAGE, {0x51, 0}},     {KEY_IC, {0x52, 0}},
      {KEY_DC, {0x53, 0}},    {KEY_BACKSPACE, {0x0E, 8}}, {KEY_ENTER, {0x1C, 0x0D}},
      {KEY_A1, {0x47, 0}},    {KEY_C3, {0x51, 0}},
  };
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(bios_key_for_curses_key(key), expected) << keyname(key);
  }
  EXPECT_EQ(bios_key_for_curses_key(KEY_F(11)), std::nullopt);
  EXPECT_EQ(bios_key_for_curses_key(KEY_MOUSE), std::nullopt);
}

struct CharacterCase {
  char32_t character;
  bool alt;
  std::optional<BiosKey> expected;
};

TEST(TerminalKeys, CharactersBecomeKeystrokes) {
  const CharacterCase cases[] = {
      {0x1B, false, BiosKey{0x01, 0x1B}},  // Esc
      {'\r', false, BiosKey{0x1C, 0x0D}},  // Enter
      {'\n', false, BiosKey{0x1C, 0x0D}},
      {0x7F, false, BiosKey{0x0E, 0x08}},  // Backspace as terminals send it
      {0x08, false, BiosKey{0x0E, 0x08}},
      {'\t', false, BiosKey{0x0F, 0x09}},
      {'a', false, BiosKey{0x1E, 'a'}},
      {'A', false, BiosKey{0x1E, 'A'}},
      {'m', false, BiosKey{0x32, 'm'}},
      {'1', false, BiosKey{0x02, '1'}},
      {'0', false, BiosKey{0x0B, '0'}},
      {'+', false, BiosKey{0x0D, '+'}},
      {'-', false, BiosKey{0x0C, '-'}},
      {' ', false, BiosKey{0x39, ' '}},
      {'/', false, BiosKey{0x35, '/'}},
      {'\\', false, BiosKey{0x2B, '\\'}},
      {'~', false, BiosKey{0x29, '~'}},
      {0x01, false, BiosKey{0x1E, 0x01}},  // Ctrl+A
      {0x1A, false, BiosKey{0x2C, 0x1A}},  // Ctrl+Z
      {'x', true, BiosKey{0x2D, 0}},       // Alt+X: extended, unknown to the utility's key table
      {'Q', true, BiosKey{0x10, 0}},
      {'1', true, std::nullopt},
      {U'é', false, BiosKey{0, 0x82}},  // typed the PC way, with Alt and the keypad
      {U'€', false, std::nullopt},
  };
  for (const auto& [character, alt, expected] : cases) {
    EXPECT_EQ(bios_key_for_character(character, alt), expected)
        << "character " << static_cast<unsigned>(character) << (alt ? " with Alt" : "");
  }
}

}  // namespace
}  // namespace huetrace::host
