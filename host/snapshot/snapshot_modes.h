// SPDX-License-Identifier: MIT
// The video modes a snapshot can be shown in: the printed ones, as the BIOS lays them out.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace huetrace::host {

// VGA graphics are mode 12h, whose 16 colours are the EGA's, and mode 13h's 256 colours.
enum class ModeKind { colour_text, mono_text, cga_graphics, ega_graphics, vga_256_colours };

struct SnapshotMode {
  std::uint8_t number = 0;
  ModeKind kind = ModeKind::colour_text;
  std::uint16_t width = 0;  // characters per row or pixels per row
  std::uint16_t height = 0;

  constexpr bool text() const {
    return kind == ModeKind::colour_text || kind == ModeKind::mono_text;
  }
};

inline constexpr std::array<SnapshotMode, 14> snapshot_modes{{
    {0x00, ModeKind::colour_text, 40, 25},
    {0x01, ModeKind::colour_text, 40, 25},
    {0x02, ModeKind::colour_text, 80, 25},
    {0x03, ModeKind::colour_text, 80, 25},
    {0x04, ModeKind::cga_graphics, 320, 200},
    {0x05, ModeKind::cga_graphics, 320, 200},
    {0x06, ModeKind::cga_graphics, 640, 200},
    {0x07, ModeKind::mono_text, 80, 25},
    {0x0D, ModeKind::ega_graphics, 320, 200},
    {0x0E, ModeKind::ega_graphics, 640, 200},
    {0x0F, ModeKind::ega_graphics, 640, 350},
    {0x10, ModeKind::ega_graphics, 640, 350},
    {0x12, ModeKind::ega_graphics, 640, 480},
    {0x13, ModeKind::vga_256_colours, 320, 200},
}};

// Bit 7 of a reported mode number only says the display was not cleared when it was set.
inline constexpr std::uint8_t mode_keep_display_bit = 0x80;

constexpr std::uint8_t mode_without_keep_bit(std::uint8_t reported) {
  return static_cast<std::uint8_t>(reported & ~mode_keep_display_bit);
}

// The printed mode behind a reported mode number, or nullptr.
constexpr const SnapshotMode* find_snapshot_mode(std::uint8_t reported) {
  for (const SnapshotMode& mode : snapshot_modes) {
    if (mode.number == mode_without_keep_bit(reported))
      return &mode;
  }
  return nullptr;
}

// Text display memory as the BIOS lays it out.
inline constexpr std::size_t colour_text_memory_bytes = 32 * 1024;  // at B800
inline constexpr std::size_t mono_text_memory_bytes = 4 * 1024;     // at B000
inline constexpr std::size_t page_bytes_80_columns = 4096;
inline constexpr std::size_t page_bytes_40_columns = 2048;
inline constexpr std::size_t colour_text_pages = 8;

inline constexpr std::uint8_t blank_character = 0x20;
inline constexpr std::uint8_t blank_attribute = 0x07;  // light grey on black

// "0Dh", as mode numbers are written.
inline std::string mode_label(std::uint8_t mode) {
  char label[8];
  std::snprintf(label, sizeof label, "%02Xh", mode);
  return label;
}

}  // namespace huetrace::host
