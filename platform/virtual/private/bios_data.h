// SPDX-License-Identifier: MIT
// The BIOS data area at 0040:0000 (and the print-screen byte at 0050:0000): the fields the
// virtual BIOS keeps, beyond the few that programs read (platform/pc_layout.h).
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "platform/pc_layout.h"

namespace huetrace::vpc::bios_area {

inline constexpr std::uint16_t segment = 0x0040;
constexpr FarPtr at(std::uint16_t offset) {
  return FarPtr{offset, segment};
}

inline constexpr FarPtr printer_ports = at(0x08);  // three words: LPT1-3 I/O addresses
inline constexpr FarPtr equipment = bios_data::equipment;
inline constexpr FarPtr memory_kilobytes = at(0x13);
inline constexpr FarPtr shift_flags = at(0x17);
inline constexpr FarPtr keyboard_head = at(0x1A);  // offsets in segment 0040 of the buffer
inline constexpr FarPtr keyboard_tail = at(0x1C);
inline constexpr FarPtr video_mode = bios_data::video_mode;
inline constexpr FarPtr video_columns = at(0x4A);
inline constexpr FarPtr video_page_bytes = at(0x4C);
inline constexpr FarPtr video_page_start = bios_data::video_page_start;
inline constexpr FarPtr cursor_positions = bios_data::cursor_positions;
inline constexpr FarPtr cursor_shape = bios_data::cursor_shape;
inline constexpr FarPtr active_page = bios_data::active_page;
inline constexpr FarPtr crt_controller_port = bios_data::crt_controller_port;
inline constexpr FarPtr tick_count = bios_data::tick_count_low;  // double word
inline constexpr FarPtr midnight_passed = at(0x70);
inline constexpr FarPtr keyboard_buffer_start = at(0x80);
inline constexpr FarPtr keyboard_buffer_end = at(0x82);
inline constexpr FarPtr video_rows_less_one = at(0x84);
inline constexpr FarPtr character_height = at(0x85);
inline constexpr FarPtr ega_info = at(0x87);  // bit 7: display memory kept at the last mode set
inline constexpr std::uint8_t ega_memory_kept = 0x80;
inline constexpr FarPtr keyboard_status = at(0x96);  // bit 1: the last byte was the 0xE0 prefix
inline constexpr std::uint8_t keyboard_last_was_e0 = 0x02;
inline constexpr FarPtr print_screen_status = bios_data::print_screen_status;

inline constexpr std::uint16_t keyboard_buffer_first = 0x1E, keyboard_buffer_limit = 0x3E;
inline constexpr std::uint16_t colour_crt_port = 0x3D4, mono_crt_port = 0x3B4;

}  // namespace huetrace::vpc::bios_area
