// SPDX-License-Identifier: MIT
#include "host/snapshot/snapshot_display.h"

#include "host/snapshot/snapshot_modes.h"
#include "platform/pc_layout.h"

namespace huetrace::host {

void show_snapshot(Pc& pc, const ScreenSnapshot& snapshot) {
  // A mode set clears the display; setting it again with bit 7 keeps that blank display and has
  // the BIOS report the bit, as it does for a program that set its mode so.
  pc.set_display_mode(mode_without_keep_bit(snapshot.mode));
  if ((snapshot.mode & mode_keep_display_bit) != 0)
    pc.set_display_mode(snapshot.mode);

  if (const auto* text = std::get_if<TextScreen>(&snapshot.screen)) {
    const SnapshotMode* mode = find_snapshot_mode(snapshot.mode);
    const std::uint16_t segment = mode != nullptr && mode->kind == ModeKind::mono_text
                                      ? display::mono_text_segment
                                      : display::colour_text_segment;
    for (std::size_t offset = 0; offset < text->memory.size(); ++offset) {
      write_byte(pc, FarPtr{static_cast<std::uint16_t>(offset), segment}, text->memory[offset]);
    }
    // A screen of its own size, as a VGA BIOS in a mode of more columns or rows records it.
    if (text->columns != 0) {
      write_word(pc, bios_data::video_columns, text->columns);
      write_byte(pc, bios_data::video_rows_less_one, static_cast<std::uint8_t>(text->rows - 1));
    }
    Registers select_page;
    select_page.ax = make_word(0x05, snapshot.page);  // int 10h AH=05h: select active page
    pc.interrupt(0x10, select_page);
    return;
  }
  const auto& graphics = std::get<GraphicsScreen>(snapshot.screen);
  for (std::uint16_t y = 0; y < graphics.height; ++y) {
    for (std::uint16_t x = 0; x < graphics.width; ++x) {
      pc.set_pixel(0, x, y, graphics.pixels[std::size_t{y} * graphics.width + x]);
    }
  }
}

}  // namespace huetrace::host
