// SPDX-License-Identifier: MIT
// Fixed places of the PC that programs read directly: BIOS data bytes, display segments, I/O ports
// and the bits of the status bytes behind them.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace huetrace {

namespace bios_data {
inline constexpr FarPtr equipment{0x0010, 0x0040};         // word: as int 11h gives it
inline constexpr FarPtr video_mode{0x0049, 0x0040};        // byte: current BIOS video mode
inline constexpr FarPtr video_columns{0x004A, 0x0040};     // word: text columns
inline constexpr FarPtr video_page_start{0x004E, 0x0040};  // word: offset of the page shown
inline constexpr FarPtr cursor_positions{0x0050, 0x0040};  // eight words, one a page: column, row
inline constexpr FarPtr cursor_shape{0x0060, 0x0040};      // word: end line low, start line high
inline constexpr FarPtr active_page{0x0062, 0x0040};       // byte: the page shown
inline constexpr FarPtr crt_controller_port{0x0063, 0x0040};  // word: 0x3D4 colour, 0x3B4 mono
inline constexpr FarPtr tick_count_low{0x006C, 0x0040};       // word: low half of the tick count
inline constexpr FarPtr video_rows_less_one{0x0084, 0x0040};  // byte: text rows less one (EGA on)
inline constexpr FarPtr print_screen_status{0x0000, 0x0050};  // byte: 1 while a print screen runs
inline constexpr std::uint8_t print_screen_running = 1;
}  // namespace bios_data

namespace display {
inline constexpr std::uint16_t colour_text_segment = 0xB800;
inline constexpr std::uint16_t mono_text_segment = 0xB000;
inline constexpr std::uint16_t graphics_segment = 0xA000;
inline constexpr std::uint16_t crt_status_offset = 6;  // status port = controller base + 6
inline constexpr std::uint8_t crt_status_retrace = 0x01;
}  // namespace display

// Equipment list (int 11h): both bits of the initial video field set means a monochrome adapter.
namespace equipment {
inline constexpr std::uint16_t video_field = 0x0030;
inline constexpr std::uint16_t monochrome_video = 0x0030;
constexpr bool is_monochrome(std::uint16_t list) {
  return (list & video_field) == monochrome_video;
}
}  // namespace equipment

namespace port {
inline constexpr std::uint16_t pic_command = 0x20;
inline constexpr std::uint16_t keyboard_data = 0x60;
inline constexpr std::uint16_t speaker = 0x61;
}  // namespace port

namespace pic {
inline constexpr std::uint8_t end_of_interrupt = 0x20;
inline constexpr std::uint8_t read_in_service = 0x0B;
}  // namespace pic

namespace speaker_bit {
inline constexpr std::uint8_t timer_gate = 0x01;
inline constexpr std::uint8_t speaker_data = 0x02;
}  // namespace speaker_bit

// The printer ports, LPT1 to LPT3, which the BIOS numbers 0 to 2.
inline constexpr unsigned printer_port_count = 3;

// Status byte of int 17h.
namespace printer_status {
inline constexpr std::uint8_t time_out = 0x01;
inline constexpr std::uint8_t io_error = 0x08;
inline constexpr std::uint8_t selected = 0x10;
inline constexpr std::uint8_t out_of_paper = 0x20;
inline constexpr std::uint8_t acknowledge = 0x40;
inline constexpr std::uint8_t not_busy = 0x80;
}  // namespace printer_status

// PSP fields.
namespace psp {
inline constexpr std::uint16_t environment_segment = 0x2C;  // word
inline constexpr std::uint16_t command_tail = 0x80;         // length byte, text, CR
inline constexpr std::uint16_t default_dta = 0x80;
// The job file table: a byte per handle, the number of the system file it stands for.
inline constexpr std::uint16_t handle_table = 0x18;          // DOS 2: the table, 20 handles
inline constexpr std::uint16_t handle_count = 0x32;          // word, DOS 3 and later
inline constexpr std::uint16_t handle_table_pointer = 0x34;  // far pointer, DOS 3 and later
inline constexpr std::uint16_t dos2_handle_count = 20;
inline constexpr std::uint8_t unused_handle = 0xFF;
}  // namespace psp

}  // namespace huetrace
