// SPDX-License-Identifier: MIT
#include "pc/ht/dump/private/printer_channel.h"

#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace {
namespace {

// The low word of the tick count only moves back when the BIOS resets it at midnight; such a step
// counts for nothing.
inline constexpr std::uint16_t backward_step = 0x8000;

inline constexpr std::uint8_t density_180_dpi = 0x27;  // ESC * 39: 24 dots, 180 columns an inch
inline constexpr std::uint8_t density_90_dpi = 0x26;   // ESC * 38: 24 dots, 90 columns an inch
inline constexpr std::uint16_t skip_threshold = 3;     // leading blanks printed rather than moved
inline constexpr std::uint16_t columns_always_sent = 2;

namespace skip_field {
inline constexpr std::size_t low = 3, high = 4;
}
namespace image_field {
inline constexpr std::size_t density = 2, low = 3, high = 4;
}

void put_word(std::span<std::uint8_t> command, std::size_t low, std::size_t high,
              std::uint16_t value) {
  command[low] = low_byte(value);
  command[high] = high_byte(value);
}

}  // namespace

void send_byte(Dump& dump, std::uint8_t byte) {
  DumpContext& context = dump.context();
  if (context.printer_gave_up)
    return;
  if ((print_character(dump.pc, dump.settings.lpt_port, byte) & printer_status::time_out) == 0) {
    return;
  }
  std::uint16_t last_tick = read_word(dump.pc, bios_data::tick_count_low);
  std::uint16_t waited = 0;
  while ((print_character(dump.pc, dump.settings.lpt_port, byte) & printer_status::time_out) != 0) {
    const std::uint16_t now = read_word(dump.pc, bios_data::tick_count_low);
    const auto step = static_cast<std::uint16_t>(now - last_tick);
    last_tick = now;
    if (step < backward_step)
      waited = static_cast<std::uint16_t>(waited + step);
    if (waited >= printer_patience_ticks) {
      context.printer_gave_up = true;
      return;
    }
  }
}

void send_string(Dump& dump, std::span<const std::uint8_t> entry) {
  for (std::uint8_t byte : entry) {
    if (byte == string_mark)
      return;
    send_byte(dump, byte);
  }
}

void send_bytes(Dump& dump, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes)
    send_byte(dump, byte);
}

void send_ink(Dump& dump, std::uint8_t ink) {
  dump.engine.ink_command[DumpEngine::ink_command_ink] = ink;
  send_string(dump, dump.engine.ink_command);
}

void send_image_line(Dump& dump, const Strip& strip) {
  const bool half_density = dump.settings.has(option::half_density);
  const std::uint16_t total = strip.columns();

  std::uint16_t first_dot = 0;
  while (first_dot + columns_always_sent < total && strip.is_blank(first_dot))
    ++first_dot;
  const std::uint16_t skip = first_dot > skip_threshold ? first_dot : 0;
  if (skip != 0) {
    // A density-38 column is two 1/180-inch steps wide.
    put_word(dump.engine.skip_command, skip_field::low, skip_field::high,
             half_density ? static_cast<std::uint16_t>(2 * skip) : skip);
    send_bytes(dump, dump.engine.skip_command);
  }

  std::uint16_t count = static_cast<std::uint16_t>(total - skip);
  while (count > columns_always_sent &&
         strip.is_blank(static_cast<std::uint16_t>(skip + count - 1)))
    --count;

  std::array<std::uint8_t, 5>& image = dump.engine.image_command;
  image[image_field::density] = half_density ? density_90_dpi : density_180_dpi;
  put_word(image, image_field::low, image_field::high, count);
  send_bytes(dump, image);
  // Magnified, a print column gives that many strip columns in a row: its dots are worked out
  // once for them all.
  ColumnDots dots = 0;
  std::uint16_t dots_are_of = 0xFFFF;  // the print column `dots` belongs to
  for (std::uint16_t column = skip; column < skip + count; ++column) {
    const auto print_column = static_cast<std::uint16_t>(column / strip.magnification);
    if (print_column != dots_are_of) {
      dots = strip.column(column);
      dots_are_of = print_column;
    }
    send_byte(dump, static_cast<std::uint8_t>(dots >> 16));
    send_byte(dump, static_cast<std::uint8_t>(dots >> 8));
    send_byte(dump, static_cast<std::uint8_t>(dots));
  }
}

}  // namespace huetrace
