// SPDX-License-Identifier: MIT
#include "platform/virtual/private/video_adapter.h"

#include <algorithm>
#include <array>

namespace huetrace::vpc {

namespace {

constexpr std::uint16_t colour_segment = 0xB800, mono_segment = 0xB000, ega_segment = 0xA000;

constexpr VideoMode text_mode(std::uint8_t number, std::uint16_t columns, std::uint16_t segment) {
  VideoMode mode;
  mode.number = number;
  mode.text = true;
  mode.columns = columns;
  mode.rows = 25;
  mode.pages = 8;
  // Pages start 2048 bytes apart in the 40-column modes and 4096 in the 80-column ones.
  mode.page_bytes = columns == 40 ? 2048 : 4096;
  mode.segment = segment;
  mode.character_height = segment == mono_segment ? 14 : 8;
  return mode;
}

constexpr VideoMode graphics_mode(std::uint8_t number, std::uint16_t width, std::uint16_t height,
                                  std::uint8_t pages, std::uint16_t page_bytes,
                                  std::uint16_t segment, std::uint8_t colour_bits) {
  VideoMode mode;
  mode.number = number;
  mode.width = width;
  mode.height = height;
  mode.character_height = height == 350 ? 14 : height == 480 ? 16 : 8;
  mode.columns = width / 8;
  mode.rows = height / mode.character_height;
  mode.pages = pages;
  mode.page_bytes = page_bytes;
  mode.segment = segment;
  mode.colour_bits = colour_bits;
  return mode;
}

// Mode 0Fh stores only the planes 0 and 2 of the EGA, so its pixels read back as 0, 1, 4 or 5.
constexpr std::array video_modes{
    text_mode(0x00, 40, colour_segment),
    text_mode(0x01, 40, colour_segment),
    text_mode(0x02, 80, colour_segment),
    text_mode(0x03, 80, colour_segment),
    graphics_mode(0x04, 320, 200, 1, 0x4000, colour_segment, 0x03),
    graphics_mode(0x05, 320, 200, 1, 0x4000, colour_segment, 0x03),
    graphics_mode(0x06, 640, 200, 1, 0x4000, colour_segment, 0x01),
    text_mode(0x07, 80, mono_segment),
    graphics_mode(0x0D, 320, 200, 8, 0x2000, ega_segment, 0x0F),
    graphics_mode(0x0E, 640, 200, 4, 0x4000, ega_segment, 0x0F),
    graphics_mode(0x0F, 640, 350, 2, 0x8000, ega_segment, 0x05),
    graphics_mode(0x10, 640, 350, 2, 0x8000, ega_segment, 0x0F),
    // The VGA's, for the host's pictures; mode 13h's pixels are its 256 colour registers.
    graphics_mode(0x12, 640, 480, 1, 0xA000, ega_segment, 0x0F),
    graphics_mode(0x13, 320, 200, 1, 0xFA00, ega_segment, 0xFF),
};

}  // namespace

std::optional<VideoMode> find_video_mode(std::uint8_t number) {
  const auto* found =
      std::find_if(video_modes.begin(), video_modes.end(),
                   [number](const VideoMode& mode) { return mode.number == number; });
  if (found == video_modes.end())
    return std::nullopt;
  return *found;
}

VideoAdapter::VideoAdapter() : mode_(*find_video_mode(0x03)) {}

void VideoAdapter::select(const VideoMode& mode, bool clear) {
  mode_ = mode;
  const std::size_t pixels = static_cast<std::size_t>(mode.width) * mode.height;
  pages_.resize(mode.text ? 0 : mode.pages);
  for (auto& page : pages_) {
    if (clear || page.size() != pixels)
      page.assign(pixels, 0);
  }
}

}  // namespace huetrace::vpc
