// SPDX-License-Identifier: MIT
// What the dump knows of each BIOS video mode, and how far it may magnify in portrait.
#pragma once

#include <array>
#include <cstdint>

#include "platform_screens.h"

namespace huetrace {

namespace mode_flag {
inline constexpr std::uint8_t text_mode = 0x80;
inline constexpr std::uint8_t ega_class = 0x40;
inline constexpr std::uint8_t colour_count = 0x1F;  // screen colours the graphics dump prints
}  // namespace mode_flag

// Bit 7 of a reported mode number: the mode was set without clearing display memory.
inline constexpr std::uint8_t mode_kept_display = 0x80;

constexpr std::uint8_t mode_number(std::uint8_t reported_mode) {
  return static_cast<std::uint8_t>(reported_mode & ~mode_kept_display);
}

struct ModeGeometry {
  std::uint16_t width = 0;  // characters or pixels per row; 0: not printed
  std::uint16_t height = 0;
  std::uint8_t mode_flags = 0;
  std::uint8_t video_segment_high = 0;

  constexpr bool is_text() const { return (mode_flags & mode_flag::text_mode) != 0; }
  constexpr bool is_ega_class() const { return (mode_flags & mode_flag::ega_class) != 0; }
  constexpr std::uint8_t colour_count() const {
    return static_cast<std::uint8_t>(mode_flags & mode_flag::colour_count);
  }
  constexpr std::uint16_t video_segment() const {
    return static_cast<std::uint16_t>(video_segment_high << 8);
  }
};

// One row per BIOS mode 0x00 to 0x10.
inline constexpr std::array<ModeGeometry, 17> mode_geometry = {{
    {40, 25, 0x90, 0xB8},    // 00: 40x25 text
    {40, 25, 0x90, 0xB8},    // 01: 40x25 colour text
    {80, 25, 0x90, 0xB8},    // 02: 80x25 text
    {80, 25, 0x90, 0xB8},    // 03: 80x25 colour text
    {320, 200, 0x04, 0xB8},  // 04: CGA 4 colours
    {320, 200, 0x04, 0xB8},  // 05: CGA 4 colours
    {640, 200, 0x02, 0xB8},  // 06: CGA 2 colours
    {80, 25, 0x82, 0xB0},    // 07: monochrome text
    {0, 0, 0x00, 0x00},      // 08 to 0C: not printed
    {0, 0, 0x00, 0x00},
    {0, 0, 0x00, 0x00},
    {0, 0, 0x00, 0x00},
    {0, 0, 0x00, 0x00},
    {320, 200, 0x48, 0xA0},  // 0D: EGA, 8 colours printed
    {640, 200, 0x48, 0xA0},  // 0E: EGA, 8 colours printed
    {640, 350, 0x42, 0xA0},  // 0F: EGA monochrome
    {640, 350, 0x48, 0xA0},  // 10: EGA, 8 colours printed
}};

// The VGA modes the host programs print, which a DOS PC's HT leaves alone: mode 13h's 256
// colours come to the display as the nearest of the 16 PC colours.
inline constexpr std::uint8_t first_vga_mode = 0x12;
inline constexpr std::array<ModeGeometry, 2> vga_mode_geometry = {{
    {640, 480, 0x48, 0xA0},  // 12: VGA, 8 colours printed
    {320, 200, 0x48, 0xA0},  // 13: VGA in the 16 PC colours, 8 printed
}};

// The row of a reported mode; a mode beyond the table gets a row that is not printed.
constexpr ModeGeometry geometry_of(std::uint8_t reported_mode) {
  const std::uint8_t mode = mode_number(reported_mode);
  if constexpr (screens_beyond_bios) {
    if (mode >= first_vga_mode && mode < first_vga_mode + vga_mode_geometry.size())
      return vga_mode_geometry[mode - first_vga_mode];
  }
  return mode < mode_geometry.size() ? mode_geometry[mode] : ModeGeometry{};
}

// The largest magnification that still prints in portrait: 80-column printer at 320 pixels, at
// any other width, then 132-column printer at 320 pixels, at any other width.
inline constexpr std::array<std::uint8_t, 4> magnify_limits = {4, 2, 6, 3};
inline constexpr std::uint16_t narrow_screen_width = 320;

constexpr std::uint8_t magnify_limit(bool wide_printer, std::uint16_t screen_width) {
  return magnify_limits[(wide_printer ? 2 : 0) + (screen_width != narrow_screen_width ? 1 : 0)];
}

}  // namespace huetrace
