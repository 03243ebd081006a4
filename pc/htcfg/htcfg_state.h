// SPDX-License-Identifier: MIT
// HTCFG's whole state: one record that the platform places in PC memory as the program's data, so
// the settings block and the file names have the far addresses that int 16h and DOS take.
#pragma once

#include <array>
#include <cstdint>

#include "pc/common/screen/screen_writer.h"
#include "pc/common/settings/settings_block.h"

namespace huetrace {

// A one-line file-name field: the text typed so far, NUL-terminated, and its length.
struct FileNameField {
  static constexpr std::uint16_t max_length = 12;
  std::array<char, 19> text = {};
  std::uint16_t length = 0;
};

// `unsaved_changes` and the other flag words hold one of these.
inline constexpr std::uint16_t flag_clear = 0;
inline constexpr std::uint16_t flag_set = 0xFF;

// The option index that asks to leave.
inline constexpr std::int16_t leave_requested = 99;

struct HtcfgState {
  ScreenWriter writer;
  SettingsBlock work_block;   // what every edit changes
  SettingsBlock load_buffer;  // a file is read here and taken only when it verifies
  std::int16_t current_option = 0;
  std::uint16_t unsaved_changes = flag_clear;
  FileNameField input_name;
  FileNameField output_name;
  std::uint16_t edit_column = 0;  // the colour editor's cursor, kept between its runs
  std::uint16_t edit_row = 0;
  // DOS writes to standard output from the program's own memory, so lines go out from here.
  std::array<char, 64> output_line = {};
};

}  // namespace huetrace
