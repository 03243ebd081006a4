// SPDX-License-Identifier: MIT
#include "host/terminal/private/terminal_keys.h"

#include <ncursesw/curses.h>

#include <array>
#include <cstring>
#include <string_view>

#include "host/printer/cp437.h"
#include "platform/ascii.h"

namespace huetrace::host {

namespace {

namespace scan {
inline constexpr std::uint8_t escape = 0x01;
inline constexpr std::uint8_t backspace = 0x0E;
inline constexpr std::uint8_t tab = 0x0F;
inline constexpr std::uint8_t enter = 0x1C;
inline constexpr std::uint8_t f1 = 0x3B;
inline constexpr std::uint8_t home = 0x47;
inline constexpr std::uint8_t up = 0x48;
inline constexpr std::uint8_t page_up = 0x49;
inline constexpr std::uint8_t keypad_minus = 0x4A;
inline constexpr std::uint8_t left = 0x4B;
inline constexpr std::uint8_t right = 0x4D;
inline constexpr std::uint8_t keypad_plus = 0x4E;
inline constexpr std::uint8_t end = 0x4F;
inline constexpr std::uint8_t down = 0x50;
inline constexpr std::uint8_t page_down = 0x51;
inline constexpr std::uint8_t insert = 0x52;
inline constexpr std::uint8_t del = 0x53;
}  // namespace scan

// The US keyboard's character keys, one run of consecutive scan codes per row.
struct KeyRow {
  std::uint8_t first_scan_code;
  std::string_view plain;
  std::string_view shifted;
};
constexpr std::array<KeyRow, 5> key_rows{{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
}};

std::optional<std::uint8_t> scan_code_of(char32_t character) {
  if (character >= 0x80)
    return std::nullopt;
  for (const KeyRow& row : key_rows) {
    for (std::string_view keys : {row.plain, row.shifted}) {
      const auto at = keys.find(static_cast<char>(character));
      if (at != std::string_view::npos) {
        return static_cast<std::uint8_t>(row.first_scan_code + at);
      }
    }
  }
  return std::nullopt;
}

constexpr BiosKey extended(std::uint8_t scan_code) {
  return BiosKey{scan_code, 0};
}

constexpr bool is_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<BiosKey> bios_key_for_character(char32_t character, bool alt) {
  if (alt) {
    // Alt+letter: the letter's key with character 0, an extended key.
    if (!is_letter(character))
      return std::nullopt;
    return extended(*scan_code_of(character));
  }
  switch (character) {
    case ascii::escape:
      return BiosKey{scan::escape, ascii::escape};
    case ascii::backspace:
    case ascii::del:  // what most terminals send for Backspace
      return BiosKey{scan::backspace, ascii::backspace};
    case ascii::tab:
      return BiosKey{scan::tab, ascii::tab};
    case ascii::carriage_return:
    case '\n':
      return BiosKey{scan::enter, ascii::carriage_return};
    default:
      break;
  }
  if (character < ascii::first_printable) {
    // Ctrl+letter: the letter's key with the control character.
    const auto scan_code = scan_code_of(character + ascii::control_offset);
    if (!scan_code)
      return std::nullopt;
    return BiosKey{*scan_code, static_cast<std::uint8_t>(character)};
  }
  if (const auto scan_code = scan_code_of(character)) {
    return BiosKey{*scan_code, static_cast<std::uint8_t>(character)};
  }
  // Beyond ASCII the PC typed code page 437 bytes with Alt and the keypad: no scan code.
  if (const auto byte = cp437_byte(character))
    return BiosKey{0, *byte};
  return std::nullopt;
}

std::optional<BiosKey> bios_key_for_curses_key(int key) {
  if (key >= KEY_F(1) && key <= KEY_F(10)) {
    return extended(static_cast<std::uint8_t>(scan::f1 + (key - KEY_F(1))));
  }
  switch (key) {
    case KEY_UP:
      return extended(scan::up);
    case KEY_DOWN:
      return extended(scan::down);
    case KEY_LEFT:
      return extended(scan::left);
    case KEY_RIGHT:
      return extended(scan::right);
    case KEY_HOME:
    case KEY_A1:  // the keypad's corners in application mode
      return extended(scan::home);
    case KEY_END:
    case KEY_C1:
      return extended(scan::end);
    case KEY_PPAGE:
    case KEY_A3:
      return extended(scan::page_up);
    case KEY_NPAGE:
    case KEY_C3:
      return extended(scan::page_down);
    case KEY_IC:
      return extended(scan::insert);
    case KEY_DC:
      return extended(scan::del);
    case KEY_BACKSPACE:
      return BiosKey{scan::backspace, ascii::backspace};
    case KEY_ENTER:
      return BiosKey{scan::enter, ascii::carriage_return};
    default:
      break;
  }
  // The keypad's + and - in application mode come as keys the terminal description names.
  const char* name = keyname(key);
  if (name != nullptr && std::strcmp(name, "kpADD") == 0)
    return BiosKey{scan::keypad_plus, '+'};
  if (name != nullptr && std::strcmp(name, "kpSUB") == 0)
    return BiosKey{scan::keypad_minus, '-'};
  return std::nullopt;
}

}  // namespace huetrace::host
