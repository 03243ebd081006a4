// SPDX-License-Identifier: MIT
#include <algorithm>

#include "pc/ht/dump/private/dump_parts.h"
#include "pc/ht/dump/private/printer_channel.h"
#include "platform/services.h"

namespace huetrace {
namespace {

inline constexpr std::uint8_t screen_colour = 0x07;  // the EGA's 8 to 15 print like 0 to 7
inline constexpr std::uint8_t displayed_page = 0;    // graphics are always read from page 0
inline constexpr std::uint8_t top_pin = 0x80;        // band row 0 of a column byte
inline constexpr std::uint8_t pins_per_byte = 8;

// Where the dot of band row `row` lies in a column: its byte and its bit.
struct DotPlace {
  std::uint16_t byte;
  std::uint8_t mask;
};

constexpr DotPlace dot_place(std::uint16_t column, std::uint16_t row) {
  return DotPlace{static_cast<std::uint16_t>(column * column_bytes + row / pins_per_byte),
                  static_cast<std::uint8_t>(top_pin >> row % pins_per_byte)};
}

std::span<std::uint8_t> plane(Dump& dump, std::uint8_t colour) {
  return std::span(dump.engine.planes)
      .subspan(colour * dump.context().plane_bytes, dump.context().plane_bytes);
}

std::uint8_t read_screen_colour(Dump& dump, std::uint16_t x, std::uint16_t y) {
  const DumpContext& context = dump.context();
  // Landscape turns the screen a quarter clockwise: print row y is screen column y, read from
  // the bottom of the screen at the left end of the print line.
  const std::uint16_t column = context.landscape ? y : x;
  const std::uint16_t row =
      context.landscape ? static_cast<std::uint16_t>(context.print_width - 1 - x) : y;
  return read_pixel(dump.pc, displayed_page, column, row) & screen_colour;
}

std::span<const InkCode> inks_of(const Dump& dump) {
  if (dump.engine.context.adapter_class == AdapterClass::ega_class)
    return dump.settings.ega_inks;
  return dump.settings.cga_inks;
}

std::uint8_t inverse_of(const Dump& dump) {
  return dump.engine.context.adapter_class == AdapterClass::ega_class ? dump.settings.ega_inverse
                                                                      : dump.settings.cga_inverse;
}

// The ink screen colour `colour` prints in: its entry in the ink map of the mode's class, where
// under bw_invert colour 0 and the inverse colour trade places. White is the paper.
std::uint8_t ink_of_colour(const Dump& dump, std::uint8_t colour) {
  std::uint8_t index = colour;
  if (dump.settings.has(option::bw_invert)) {
    const std::uint8_t inverse = inverse_of(dump);
    // An inverse colour the mode class cannot show swaps nothing.
    if (inverse < inks_of(dump).size()) {
      if (index == 0) {
        index = inverse;
      } else if (index == inverse) {
        index = 0;
      }
    }
  }
  return ink_in_range(inks_of(dump)[index]);
}

// One pass of `colour` over the strip: its ink selected, then the line. A colour that prints in
// White sends nothing.
void send_strip(Dump& dump, std::uint8_t colour, const Strip& strip) {
  const std::uint8_t ink = ink_of_colour(dump, colour);
  if (ink == ink::white)
    return;
  send_ink(dump, ink);
  send_image_line(dump, strip);
  send_string(dump, printer_strings::carriage_return);
}

}  // namespace

void prepare_planes(Dump& dump) {
  DumpContext& context = dump.context();
  context.plane_bytes = static_cast<std::uint16_t>(context.print_width * column_bytes);
}

void clear_band(Dump& dump) {
  DumpContext& context = dump.context();
  context.colour_used.fill(false);
  std::ranges::fill(std::span(dump.engine.planes).first(context.colour_count * context.plane_bytes),
                    0);
}

void collect_pixel(Dump& dump, std::uint16_t x, std::uint16_t y) {
  const std::uint8_t colour = read_screen_colour(dump, x, y);
  dump.context().colour_used[colour] = true;
  const DotPlace dot = dot_place(x, y % band_rows);
  plane(dump, colour)[dot.byte] |= dot.mask;
}

void print_band(Dump& dump) {
  const DumpContext& context = dump.context();
  const std::uint8_t m = context.magnification;
  const auto chunk_rows = static_cast<std::uint8_t>(band_rows / m);
  for (std::uint8_t first_row = 0; first_row < band_rows;
       first_row = static_cast<std::uint8_t>(first_row + chunk_rows)) {
    for (std::uint8_t colour = 0; colour < context.colour_count; ++colour) {
      if (!context.colour_used[colour])
        continue;
      const Strip strip{plane(dump, colour), m, first_row, chunk_rows};
      if (strip.has_dots())
        send_strip(dump, colour, strip);
    }
    send_string(dump, printer_strings::line_feed);
  }
}

}  // namespace huetrace
