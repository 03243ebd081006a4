// SPDX-License-Identifier: MIT
#include <algorithm>

#include "pc/ht/dump/dump_screen.h"
#include "pc/ht/dump/private/dump_parts.h"
#include "pc/ht/dump/private/printer_channel.h"
#include "platform/ascii.h"
#include "platform/services.h"

namespace huetrace {
namespace {

namespace text_attribute {
inline constexpr std::uint8_t foreground = 0x07;  // indexes text_inks; the background never prints
inline constexpr std::uint8_t intensity = 0x08;   // printed twice on the same spot
}  // namespace text_attribute

inline constexpr std::uint16_t cell_bytes = 2;  // character, then attribute
inline constexpr std::uint16_t paragraph_bytes = 16;

// The BIOS places 40-column pages 2048 bytes apart, 80-column pages 4096.
inline constexpr std::uint16_t narrow_page_bytes = 2048;
inline constexpr std::uint16_t wide_page_bytes = 4096;
inline constexpr std::uint16_t narrow_text_width = 40;

FarPtr active_page_start(const DumpContext& context) {
  const std::uint16_t page_bytes =
      context.geometry.width == narrow_text_width ? narrow_page_bytes : wide_page_bytes;
  return FarPtr{0,
                static_cast<std::uint16_t>(context.video_segment +
                                           context.active_page * (page_bytes / paragraph_bytes))};
}

void print_cell(Dump& dump, std::uint8_t character, std::uint8_t attribute) {
  const std::uint8_t ink =
      ink_in_range(dump.settings.text_inks[attribute & text_attribute::foreground]);
  if (ink != dump.engine.current_ink())
    send_ink(dump, ink);
  // Control codes print as spaces.
  const std::uint8_t printed = character < ascii::first_printable ? ' ' : character;
  send_byte(dump, printed);
  if ((attribute & text_attribute::intensity) != 0) {
    send_byte(dump, ascii::backspace);
    send_byte(dump, printed);
  }
}

// A row's columns that fit the carriage; the BIOS modes' 80 or 40 always do.
std::uint16_t printed_columns(const DumpContext& context, const SettingsBlock& settings) {
  if constexpr (screens_beyond_bios) {
    return std::min(context.geometry.width,
                    carriage_columns(settings.has(option::wide_printer)).condensed);
  }
  return context.geometry.width;
}

bool prints_condensed(const DumpContext& context, const SettingsBlock& settings) {
  if constexpr (screens_beyond_bios)
    return context.geometry.width >
           carriage_columns(settings.has(option::wide_printer)).at_ten_per_inch;
  return false;
}

}  // namespace

void print_text_screen(Dump& dump) {
  const DumpContext& context = dump.context();
  dump.engine.ink_command[DumpEngine::ink_command_ink] = no_ink;
  FarPtr cell = active_page_start(context);
  const bool condensed = prints_condensed(context, dump.settings);
  if (condensed)
    send_string(dump, printer_strings::condensed_on);
  for (std::uint16_t row = 0; row < context.geometry.height; ++row) {
    for (std::uint16_t column = 0; column < printed_columns(context, dump.settings); ++column) {
      print_cell(dump, read_byte(dump.pc, cell), read_byte(dump.pc, cell.plus(1)));
      cell = cell.plus(cell_bytes);
    }
    if constexpr (screens_beyond_bios) {
      cell = cell.plus(static_cast<std::uint16_t>(
          (context.geometry.width - printed_columns(context, dump.settings)) * cell_bytes));
    }
    send_string(dump, printer_strings::carriage_return);
    send_string(dump, printer_strings::line_feed);
  }
  if (condensed)
    send_string(dump, printer_strings::condensed_off);
}

}  // namespace huetrace
