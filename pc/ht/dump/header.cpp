// SPDX-License-Identifier: MIT
#include "pc/ht/dump/private/dump_parts.h"
#include "pc/ht/dump/private/printer_channel.h"

namespace huetrace {
namespace {

// Writes `value` in `digits` decimal digits with leading zeros.
void write_digits(std::span<std::uint8_t> field, std::uint16_t value, std::uint8_t digits) {
  for (std::uint8_t i = digits; i > 0; --i) {
    field[i - 1] = static_cast<std::uint8_t>('0' + value % 10);
    value = static_cast<std::uint16_t>(value / 10);
  }
}

}  // namespace

void print_header(Dump& dump) {
  using namespace printer_strings;
  const DumpContext& context = dump.context();
  DumpEngine& engine = dump.engine;
  write_digits(std::span(engine.mode_line).subspan(mode_digits_at), mode_number(context.video_mode),
               2);
  write_digits(std::span(engine.mode_line).subspan(width_digits_at), context.geometry.width, 3);
  write_digits(std::span(engine.mode_line).subspan(height_digits_at), context.geometry.height, 3);
  write_digits(std::span(engine.magnification_line).subspan(magnification_digit_at),
               context.magnification, 1);

  send_string(dump, header_block);
  send_string(dump, engine.mode_line);
  if (context.geometry.is_text()) {
    send_string(dump, text_label);
    send_string(dump, std::span(engine.magnification_line).subspan(header_tail_at));
  } else {
    send_string(dump, graphics_label);
    send_string(dump, engine.magnification_line);
  }
}

}  // namespace huetrace
