// SPDX-License-Identifier: MIT
#include "pc/ht/dump/dump_screen.h"

#include "pc/ht/dump/private/dump.h"
#include "pc/ht/dump/private/dump_parts.h"
#include "pc/ht/dump/private/printer_channel.h"
#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace {
namespace {

// The magnification a stored `magnify` stands for: the nearest lower value the band arithmetic
// allows (a divisor of 24 that keeps 640 columns within the magnified line); 0 counts as 1.
inline constexpr std::array<std::uint8_t, 7> usable_magnify = {1, 1, 2, 3, 4, 4, 6};
inline constexpr std::uint8_t widest_magnify = 6;
inline constexpr std::uint8_t narrow_printer_magnify = 4;  // what 6 becomes on 80 columns

std::uint8_t usable_magnification(std::uint8_t magnify) {
  return magnify < usable_magnify.size() ? usable_magnify[magnify] : widest_magnify;
}

void read_video_mode(Dump& dump) {
  const VideoState video = get_video_mode(dump.pc);
  DumpContext& context = dump.context();
  context.video_mode = video.mode;
  context.active_page = video.page;
}

void select_geometry(DumpContext& context) {
  context.geometry = geometry_of(context.video_mode);
  context.print_width = context.geometry.width;
  context.print_height = context.geometry.height;
  context.video_segment = context.geometry.video_segment();
  context.colour_count = context.geometry.colour_count();
  context.adapter_class =
      context.geometry.is_ega_class() ? AdapterClass::ega_class : AdapterClass::cga_class;
}

void print_graphics_body(Dump& dump) {
  DumpContext& context = dump.context();
  send_string(dump, printer_strings::graphics_spacing);
  context.landscape = dump.settings.has(option::landscape);
  if (context.landscape) {
    const std::uint16_t screen_height = context.print_height;
    context.print_height = context.print_width;
    context.print_width = screen_height;
  }
  prepare_planes(dump);
  clear_band(dump);
  for (std::uint16_t row = 0; row < context.print_height;) {
    for (std::uint16_t x = 0; x < context.print_width; ++x) {
      collect_pixel(dump, x, row);
    }
    ++row;
    if (row == context.print_height || row % band_rows == 0) {
      print_band(dump);
      clear_band(dump);
      // Reading the rest of the screen for a printer that gave up would only cost time.
      if (context.printer_gave_up)
        return;
    }
  }
}

void send_closing_block(Dump& dump) {
  const SeriesPlace place = series_place(dump.engine.series);
  if (place == SeriesPlace::more_follow)
    return;
  std::span<const std::uint8_t> closing = printer_strings::closing_block;
  if (place == SeriesPlace::alone && dump.settings.has(option::no_header))
    closing = closing.subspan(printer_strings::closing_tail_at);
  send_string(dump, closing);
}

// A text screen of the host programs has the size the BIOS data area gives, any size.
void select_text_size(Dump& dump) {
  DumpContext& context = dump.context();
  context.geometry.width = read_word(dump.pc, bios_data::video_columns);
  context.geometry.height =
      static_cast<std::uint16_t>(read_byte(dump.pc, bios_data::video_rows_less_one) + 1);
  context.print_width = context.geometry.width;
  context.print_height = context.geometry.height;
}

}  // namespace

std::uint8_t settle_magnification_and_orientation(SettingsBlock& settings,
                                                  std::uint16_t screen_width) {
  std::uint8_t magnification = usable_magnification(settings.magnify);
  const bool wide_printer = settings.has(option::wide_printer);
  if (!wide_printer && magnification == widest_magnify) {
    magnification = narrow_printer_magnify;
    if (settings.magnify == widest_magnify)
      settings.magnify = narrow_printer_magnify;
  }
  if (magnification > magnify_limit(wide_printer, screen_width))
    settings.set(option::landscape);
  return magnification;
}

void dump_screen(Pc& pc, SettingsBlock& settings, DumpEngine& engine) {
  Dump dump{pc, settings, engine};
  DumpContext& context = engine.context;
  context = DumpContext{};
  read_video_mode(dump);
  select_geometry(context);
  if (context.print_width == 0)
    return;
  if constexpr (screens_beyond_bios) {
    if (context.geometry.is_text())
      select_text_size(dump);
  }

  context.magnification = settle_magnification_and_orientation(settings, context.print_width);

  if (settings.has(option::no_header)) {
    send_bytes(dump, printer_strings::printer_setup);
  } else {
    print_header(dump);
  }
  if (settings.has(option::half_density) && context.magnification != 1) {
    context.magnification = static_cast<std::uint8_t>(context.magnification / 2);
  }

  if (context.geometry.is_text()) {
    send_string(dump, printer_strings::text_spacing);
    print_text_screen(dump);
  } else {
    print_graphics_body(dump);
  }
  send_closing_block(dump);
}

}  // namespace huetrace
