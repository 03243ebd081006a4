// SPDX-License-Identifier: MIT
// The dump engine's record: one per resident HT, embedded in its resident image next to the
// settings, sized for the largest screen so that nothing is allocated during a dump.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "pc/common/settings/settings_block.h"
#include "pc/ht/dump/private/mode_geometry.h"
#include "pc/ht/dump/private/printer_strings.h"
#include "platform/ascii.h"
#include "platform_screens.h"

namespace huetrace {

enum class AdapterClass : std::uint8_t { cga_class, ega_class };

inline constexpr std::uint16_t widest_print = 640;  // print columns of any band
inline constexpr std::uint8_t plane_count = 8;      // screen colours 0 to 7
inline constexpr std::uint16_t column_bytes = 3;    // one 24-dot column: top, middle, bottom
inline constexpr std::uint8_t band_rows = 24;

// State of one dump, rebuilt from the video mode at its start. The loops of the graphics body
// keep their positions (print row, chunk of band rows) in locals and hand them on as arguments;
// the band itself stays here and in DumpEngine, off the stack, which on DOS is the platform's
// resident stack that a dump already uses about two thirds of.
struct DumpContext {
  std::uint8_t video_mode = 0;  // as the BIOS reported it
  std::uint8_t active_page = 0;
  ModeGeometry geometry;
  std::uint16_t video_segment = 0;
  std::uint16_t print_width = 0;  // swapped with print_height in landscape
  std::uint16_t print_height = 0;
  std::uint8_t colour_count = 0;
  AdapterClass adapter_class = AdapterClass::cga_class;
  std::uint8_t magnification = 1;
  // The orientation the graphics body settled on; a put_settings during the dump cannot turn
  // the image half-way.
  bool landscape = false;

  // Band state.
  std::uint16_t plane_bytes = 0;
  std::array<bool, plane_count> colour_used = {};

  // Set when the printer refused one byte for the whole patience of the channel; nothing more is
  // sent in this dump, and the caller sounds the failure.
  bool printer_gave_up = false;
};

inline constexpr std::uint8_t no_ink = 0xFF;  // current_ink before a text dump's first cell

// Where a dump stands among several on the same paper. The host programs print a screen taller
// than display memory holds, and a file's screens in turn, as dumps one after another: the header
// (no_header) with the first only, the credit line (which no_header leaves out too) with the last.
enum class SeriesPlace : std::uint8_t {
  alone,        // the credit line as the header has it
  more_follow,  // no closing block: the next dump continues on the paper
  last,         // the credit line ends a series whose first dump had the header
};
struct DumpSeries {
  SeriesPlace place = SeriesPlace::alone;
};
// A DOS PC's HT prints each screen alone, and its resident image has no room to spare.
struct NoDumpSeries {};
constexpr SeriesPlace series_place(const DumpSeries& series) {
  return series.place;
}
constexpr SeriesPlace series_place(NoDumpSeries) {
  return SeriesPlace::alone;
}

struct DumpEngine {
  DumpContext context;
  std::array<std::uint8_t, plane_count* widest_print* column_bytes> planes = {};

  // Command templates, filled in before each use. Byte 2 of ink_command is current_ink.
  std::array<std::uint8_t, 4> ink_command = {ascii::escape, 'r', no_ink, string_mark};
  std::array<std::uint8_t, 5> skip_command = {ascii::carriage_return, ascii::escape, '\\', 0, 0};
  std::array<std::uint8_t, 5> image_command = {ascii::escape, '*', 0, 0, 0};

  // The PrinterStrings entries that get digits written in.
  std::array<std::uint8_t, printer_strings::mode_line.size()> mode_line =
      printer_strings::mode_line;
  std::array<std::uint8_t, printer_strings::magnification_line.size()> magnification_line =
      printer_strings::magnification_line;

  // Set by the host program before a dump; no_unique_address keeps the empty one out of the record.
  [[no_unique_address]] std::conditional_t<screens_beyond_bios, DumpSeries, NoDumpSeries> series;

  std::uint8_t current_ink() const { return ink_command[ink_command_ink]; }
  static constexpr std::size_t ink_command_ink = 2;
};

// It is part of the resident image, which is plain data.
static_assert(std::is_trivially_copyable_v<DumpEngine>);

}  // namespace huetrace
