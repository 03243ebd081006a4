// SPDX-License-Identifier: MIT
// The display adapter: which BIOS video mode it shows and, for the graphics modes, the pixels of
// every page. Text cells are not kept here: they are ordinary memory at B800 or B000.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace huetrace::vpc {

struct VideoMode {
  std::uint8_t number = 0;
  bool text = false;
  std::uint16_t columns = 0;            // text columns, or character columns of a graphics screen
  std::uint16_t rows = 0;               // text rows, or character rows of a graphics screen
  std::uint16_t width = 0, height = 0;  // pixels (graphics modes only)
  std::uint8_t pages = 1;
  std::uint16_t page_bytes = 0;  // distance between pages in display memory
  std::uint16_t segment = 0;
  // The colour numbers the adapter stores: the bits of a pixel the BIOS writes and reads back.
  std::uint8_t colour_bits = 0;
  std::uint8_t character_height = 8;  // scan lines of a character cell
};

// Modes 0-3 and 7 (text) and 4, 5, 6, 0Dh, 0Eh, 0Fh, 10h (graphics); nothing for the others.
std::optional<VideoMode> find_video_mode(std::uint8_t number);

class VideoAdapter {
 public:
  VideoAdapter();

  const VideoMode& mode() const { return mode_; }
  // Selects the mode; `clear` blanks every graphics page (text pages are memory the BIOS clears).
  void select(const VideoMode& mode, bool clear);

  // Out-of-range pages and coordinates read as colour 0 and take no writes. A graphics dump asks
  // for every pixel: these are inline.
  std::uint8_t pixel(std::uint8_t page, std::uint16_t x, std::uint16_t y) const {
    if (!inside(page, x, y))
      return 0;
    return pages_[page][static_cast<std::size_t>(y) * mode_.width + x];
  }
  void set_pixel(std::uint8_t page, std::uint16_t x, std::uint16_t y, std::uint8_t colour) {
    if (inside(page, x, y))
      pages_[page][static_cast<std::size_t>(y) * mode_.width + x] = colour & mode_.colour_bits;
  }

  // The CRT status port: the retrace bit changes at every read, so a wait for it never hangs.
  std::uint8_t read_status() {
    retrace_ = !retrace_;
    return retrace_ ? retrace_bit : 0;
  }
  static constexpr std::uint8_t retrace_bit = 0x01;

 private:
  bool inside(std::uint8_t page, std::uint16_t x, std::uint16_t y) const {
    return page < pages_.size() && x < mode_.width && y < mode_.height;
  }

  VideoMode mode_;
  bool retrace_ = false;
  std::vector<std::vector<std::uint8_t>> pages_;
};

}  // namespace huetrace::vpc
