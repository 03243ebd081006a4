// SPDX-License-Identifier: MIT
#include "platform/virtual/private/video_bios.h"

#include "platform/ascii.h"
#include "platform/virtual/private/bios_data.h"

namespace huetrace::vpc {

namespace {
constexpr std::uint8_t keep_memory_bit = 0x80;  // in AL of a mode set
constexpr std::uint8_t xor_pixel_bit = 0x80;    // in AL of a pixel write
constexpr std::uint8_t blank_character = ' ', normal_attribute = 0x07;
constexpr std::uint16_t colour_cursor_shape = 0x0607, mono_cursor_shape = 0x0B0C;
constexpr std::uint8_t max_pages = 8;
constexpr std::uint16_t cell_width = 8;  // pixels of a character cell in graphics modes
}  // namespace

void VideoBios::install(HandlerTable& table) {
  install_firmware(table, memory_, 0x10, bios_routine(0x10),
                   FirmwareRoutine::of<&VideoBios::serve>(*this));
}

void VideoBios::set_mode(std::uint8_t requested) {
  const bool keep = (requested & keep_memory_bit) != 0;
  const auto mode = find_video_mode(requested & ~keep_memory_bit & 0xFF);
  if (!mode)
    return;  // the BIOS leaves an unknown mode alone
  adapter_.select(*mode, !keep);
  if (mode->text && !keep) {
    const FarPtr start{0, mode->segment};
    for (std::uint32_t i = 0; i < std::uint32_t{mode->pages} * mode->page_bytes; i += 2) {
      memory_.write_byte(start.plus(static_cast<std::uint16_t>(i)), blank_character);
      memory_.write_byte(start.plus(static_cast<std::uint16_t>(i + 1)), normal_attribute);
    }
  }
  const bool mono = mode->segment == 0xB000;
  memory_.write_byte(bios_area::video_mode, mode->number);
  memory_.write_word(bios_area::video_columns, mode->columns);
  memory_.write_word(bios_area::video_page_bytes, mode->page_bytes);
  memory_.write_word(bios_area::video_page_start, 0);
  memory_.fill(bios_area::cursor_positions, max_pages * 2, 0);
  memory_.write_word(bios_area::cursor_shape, mono ? mono_cursor_shape : colour_cursor_shape);
  memory_.write_byte(bios_area::active_page, 0);
  memory_.write_word(bios_area::crt_controller_port,
                     mono ? bios_area::mono_crt_port : bios_area::colour_crt_port);
  memory_.write_byte(bios_area::video_rows_less_one, static_cast<std::uint8_t>(mode->rows - 1));
  memory_.write_word(bios_area::character_height, mode->character_height);
  memory_.write_byte(bios_area::ega_info, keep ? bios_area::ega_memory_kept : 0);
}

void VideoBios::serve(Registers& regs) {
  const VideoMode& mode = adapter_.mode();
  switch (regs.ah()) {
    case 0x00:
      set_mode(regs.al());
      break;
    case 0x01:
      memory_.write_word(bios_area::cursor_shape, regs.cx);
      break;
    case 0x02:
      if (regs.bh() < max_pages)
        set_cursor(regs.bh(), Cursor{regs.dl(), regs.dh()});
      break;
    case 0x05:
      if (regs.al() < mode.pages) {
        memory_.write_byte(bios_area::active_page, regs.al());
        memory_.write_word(bios_area::video_page_start,
                           static_cast<std::uint16_t>(regs.al() * mode.page_bytes));
      }
      break;
    case 0x06:
    case 0x07:
      scroll(regs.ah() == 0x06, regs.al(), regs.bh(),
             Window{regs.ch(), regs.cl(), regs.dh(), regs.dl()});
      break;
    case 0x0C:
      if (!mode.text) {
        const std::uint8_t page = graphics_page(regs.bh());
        std::uint8_t colour = regs.al();
        if ((colour & xor_pixel_bit) != 0)
          colour ^= adapter_.pixel(page, regs.cx, regs.dx);
        adapter_.set_pixel(page, regs.cx, regs.dx, colour);
      }
      break;
    case 0x0D:
      if (!mode.text)
        regs.set_al(adapter_.pixel(graphics_page(regs.bh()), regs.cx, regs.dx));
      break;
    case 0x0E:
      teletype(regs.al());
      break;
    case 0x0F: {
      const bool kept = (memory_.read_byte(bios_area::ega_info) & bios_area::ega_memory_kept) != 0;
      regs.ax = make_word(static_cast<std::uint8_t>(mode.columns),
                          static_cast<std::uint8_t>(mode.number | (kept ? keep_memory_bit : 0)));
      regs.set_bh(active_page());
      break;
    }
    default:
      break;
  }
}

std::uint8_t VideoBios::active_page() const {
  return memory_.read_byte(bios_area::active_page);
}

// The CGA BIOS has one graphics page and ignores BH; the EGA modes have several.
std::uint8_t VideoBios::graphics_page(std::uint8_t requested) const {
  return adapter_.mode().pages == 1 ? 0 : requested;
}

VideoBios::Cursor VideoBios::cursor(std::uint8_t page) const {
  const std::uint16_t word =
      memory_.read_word(bios_area::cursor_positions.plus(static_cast<std::uint16_t>(page * 2)));
  return Cursor{low_byte(word), high_byte(word)};
}

void VideoBios::set_cursor(std::uint8_t page, Cursor at) {
  memory_.write_word(bios_area::cursor_positions.plus(static_cast<std::uint16_t>(page * 2)),
                     make_word(at.row, at.column));
}

FarPtr VideoBios::text_cell(std::uint8_t page, Cursor at) const {
  const VideoMode& mode = adapter_.mode();
  return FarPtr{
      static_cast<std::uint16_t>(page * mode.page_bytes + (at.row * mode.columns + at.column) * 2),
      mode.segment};
}

void VideoBios::copy_cell(Cursor from, Cursor to) {
  const VideoMode& mode = adapter_.mode();
  const std::uint8_t page = active_page();
  if (mode.text) {
    memory_.write_word(text_cell(page, to), memory_.read_word(text_cell(page, from)));
    return;
  }
  const std::uint8_t graphics = graphics_page(page);
  for (std::uint16_t y = 0; y < mode.character_height; ++y) {
    for (std::uint16_t x = 0; x < cell_width; ++x) {
      const auto colour =
          adapter_.pixel(graphics, static_cast<std::uint16_t>(from.column * cell_width + x),
                         static_cast<std::uint16_t>(from.row * mode.character_height + y));
      adapter_.set_pixel(graphics, static_cast<std::uint16_t>(to.column * cell_width + x),
                         static_cast<std::uint16_t>(to.row * mode.character_height + y), colour);
    }
  }
}

// Text cells become spaces in the attribute `fill`; graphics cells take `fill` as their colour.
void VideoBios::blank_cell(Cursor at, std::uint8_t fill) {
  const VideoMode& mode = adapter_.mode();
  const std::uint8_t page = active_page();
  if (mode.text) {
    memory_.write_word(text_cell(page, at), make_word(fill, blank_character));
    return;
  }
  for (std::uint16_t y = 0; y < mode.character_height; ++y) {
    for (std::uint16_t x = 0; x < cell_width; ++x) {
      adapter_.set_pixel(graphics_page(page),
                         static_cast<std::uint16_t>(at.column * cell_width + x),
                         static_cast<std::uint16_t>(at.row * mode.character_height + y), fill);
    }
  }
}

void VideoBios::scroll(bool up, std::uint8_t lines, std::uint8_t fill, Window window) {
  const VideoMode& mode = adapter_.mode();
  if (window.bottom >= mode.rows)
    window.bottom = static_cast<std::uint8_t>(mode.rows - 1);
  if (window.right >= mode.columns)
    window.right = static_cast<std::uint8_t>(mode.columns - 1);
  if (window.top > window.bottom || window.left > window.right)
    return;
  const int height = window.bottom - window.top + 1;
  if (lines == 0 || lines >= height)
    lines = static_cast<std::uint8_t>(height);
  for (int step = 0; step < height; ++step) {
    // Up: rows are filled from the top, each from the row `lines` below; down: the mirror.
    const int row = up ? window.top + step : window.bottom - step;
    const int source = up ? row + lines : row - lines;
    const bool from_window = step < height - lines;
    for (int column = window.left; column <= window.right; ++column) {
      const Cursor to{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row)};
      if (from_window) {
        copy_cell(Cursor{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(source)}, to);
      } else {
        blank_cell(to, fill);
      }
    }
  }
}

void VideoBios::teletype(std::uint8_t character) {
  const VideoMode& mode = adapter_.mode();
  const std::uint8_t page = active_page();
  Cursor at = cursor(page);
  switch (character) {
    case ascii::bell:
      if (bell_)
        bell_();
      break;
    case ascii::backspace:
      if (at.column > 0)
        --at.column;
      break;
    case ascii::carriage_return:
      at.column = 0;
      break;
    case ascii::line_feed:
      ++at.row;
      break;
    default:
      // Graphics modes have no character generator here: the cursor moves, no glyph is drawn.
      if (mode.text)
        memory_.write_byte(text_cell(page, at), character);
      if (++at.column >= mode.columns) {
        at.column = 0;
        ++at.row;
      }
      break;
  }
  // As PC BIOSes do, a cursor below the last row scrolls the screen, whatever the character: also
  // a bell rung with the cursor put there beforehand.
  if (at.row >= mode.rows) {
    at.row = static_cast<std::uint8_t>(mode.rows - 1);
    // The new bottom line takes the attribute of the cell the cursor is on.
    const std::uint8_t fill =
        mode.text ? memory_.read_byte(text_cell(page, at).plus(1)) : std::uint8_t{0};
    scroll(true, 1, fill,
           Window{0, 0, static_cast<std::uint8_t>(mode.rows - 1),
                  static_cast<std::uint8_t>(mode.columns - 1)});
  }
  set_cursor(page, at);
}

}  // namespace huetrace::vpc
