// SPDX-License-Identifier: MIT
#include "pc/htcfg/file_name_field.h"

#include "pc/common/screen/screen_text.h"
#include "pc/htcfg/main_screen.h"
#include "pc/htcfg/screen_line.h"

namespace huetrace {
namespace {

using namespace screen_code;

constexpr KeyCode first_name_character = '.';
constexpr KeyCode last_name_character = 'z';

void show_text(Pc& pc, HtcfgState& htcfg, std::uint8_t column, std::uint8_t row,
               const FileNameField& field) {
  put(pc, htcfg, ScreenLine().add(move_to(column, row)).add(field.text.data()));
}

std::uint8_t after_text(std::uint8_t column, const FileNameField& field) {
  return static_cast<std::uint8_t>(column + field.length);
}

}  // namespace

KeyCode edit_file_name(Pc& pc, HtcfgState& htcfg, std::uint8_t column, std::uint8_t row,
                       FileNameField& field) {
  if (field.length == 0) {
    field.text.fill('\0');
  } else {
    show_text(pc, htcfg, column, row, field);
  }
  for (;;) {
    put(pc, htcfg, move_to(after_text(column, field), row));
    const KeyCode key = read_key(pc);
    if (key == key::escape || key == key::enter)
      return key;
    if (key == key::backspace) {
      if (field.length == 0)
        continue;
      --field.length;
      field.text[field.length] = '\0';
      put(pc, htcfg, screen_text(move_to(after_text(column, field), row), "  "));
      show_text(pc, htcfg, column, row, field);
    } else if (key >= first_name_character && key <= last_name_character) {
      // A character past the twelfth is refused, but the field is still redrawn.
      if (field.length < FileNameField::max_length) {
        field.text[field.length] = static_cast<char>(key);
        ++field.length;
      }
      show_text(pc, htcfg, column, row, field);
    }
  }
}

}  // namespace huetrace
