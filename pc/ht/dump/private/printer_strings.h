// SPDX-License-Identifier: MIT
// PrinterStrings: the engine's fixed printer byte sequences, each ended by the mark byte, which is
// never sent. ESC r selects an ink, ESC 3 n sets the line spacing to n/180 inch, ESC x/k/t 1 select
// letter quality, the sans-serif typeface and the PC graphics character table, ESC @ resets.
#pragma once

#include <array>
#include <cstdint>

#include "pc/ht/dump/private/byte_string.h"
#include "pc/ht/dump/private/logo.h"
#include "platform/ascii.h"

namespace huetrace::printer_strings {

// What opens every header. Sent alone when the header is switched off, so that text dumps keep
// the PC graphics characters and graphics dumps their positions.
inline constexpr std::array<std::uint8_t, 10> printer_setup =
    ByteString<10>{}
        .put(ascii::carriage_return, ascii::escape, "x1")
        .put(ascii::escape, "k1")
        .put(ascii::escape, "t1")
        .done();

inline constexpr std::size_t header_block_size = printer_setup.size() + 3 + logo_box_size + 1;
inline constexpr std::array<std::uint8_t, header_block_size> header_block =
    ByteString<header_block_size>{}
        .put(printer_setup)
        .put(ascii::escape, 'r', logo_ink::frame)
        .put(make_logo_box())
        .put(string_mark)
        .done();

// The mode line that follows header_block in Green; the dump writes the numbers in.
inline constexpr std::array<std::uint8_t, 30> mode_line =
    ByteString<30>{}.put(" Screen mode = 00  000 x 000 ", string_mark).done();
inline constexpr std::size_t mode_digits_at = 15;
inline constexpr std::size_t width_digits_at = 19;
inline constexpr std::size_t height_digits_at = 25;

// header_tail is the end of magnification_line, entered part-way by text dumps.
inline constexpr std::array<std::uint8_t, 25> magnification_line =
    ByteString<25>{}
        .put(" Magnification = x0", ascii::carriage_return, ascii::line_feed)
        .put(ascii::carriage_return, ascii::line_feed, ascii::bell, string_mark)
        .done();
inline constexpr std::size_t magnification_digit_at = 18;
inline constexpr std::size_t header_tail_at = 21;

inline constexpr std::array<std::uint8_t, 4> text_spacing =
    ByteString<4>{}.put(ascii::escape, '3', 0x1E, string_mark).done();  // 30/180 inch
inline constexpr std::array<std::uint8_t, 4> graphics_spacing =
    ByteString<4>{}.put(ascii::escape, '3', 0x18, string_mark).done();  // 24/180 inch: one band
inline constexpr std::array<std::uint8_t, 6> text_label =
    ByteString<6>{}.put("Text", ascii::carriage_return, string_mark).done();
inline constexpr std::array<std::uint8_t, 11> graphics_label =
    ByteString<11>{}.put("Graphics", ascii::carriage_return, ascii::line_feed, string_mark).done();
inline constexpr std::array<std::uint8_t, 2> carriage_return =
    ByteString<2>{}.put(ascii::carriage_return, string_mark).done();
inline constexpr std::array<std::uint8_t, 2> line_feed =
    ByteString<2>{}.put(ascii::line_feed, string_mark).done();
// Condensed type (SI), about 17 characters an inch, for text wider than the carriage holds at 10;
// DC2 ends it.
inline constexpr std::array<std::uint8_t, 2> condensed_on =
    ByteString<2>{}.put(ascii::shift_in, string_mark).done();
inline constexpr std::array<std::uint8_t, 2> condensed_off =
    ByteString<2>{}.put(ascii::device_control_2, string_mark).done();

// The credit line names the product with one ink per letter, cycling through these from its first
// letter; its ink digits are ASCII.
inline constexpr const char* credit_opening = "Printed using ";
inline constexpr const char* product_name = "HUETRACE";
inline constexpr const char* credit_maker = " from Quillon";
inline constexpr std::array<char, 5> letter_ink_cycle = {'2', '1', '6', '3', '5'};

inline constexpr std::size_t credit_line_size = 1 + ink_change_size + text_length(credit_opening) +
                                                (ink_change_size + 1) * text_length(product_name) +
                                                ink_change_size + text_length(credit_maker);
inline constexpr std::size_t closing_block_size = credit_line_size + 6;

consteval std::array<std::uint8_t, closing_block_size> make_closing_block() {
  ByteString<closing_block_size> out;
  out.put(ascii::carriage_return, ascii::escape, "r0", credit_opening);
  for (std::size_t i = 0; product_name[i] != '\0'; ++i) {
    out.put(ascii::escape, 'r', letter_ink_cycle[i % letter_ink_cycle.size()], product_name[i]);
  }
  out.put(ascii::escape, "r0", credit_maker);
  out.put(ascii::carriage_return, ascii::line_feed, ascii::bell, ascii::escape, 0x40, string_mark);
  return out.done();
}

// closing_tail, its line end, bell and printer reset, ends every printed dump; without a header
// it is all that is sent.
inline constexpr std::array<std::uint8_t, closing_block_size> closing_block = make_closing_block();
inline constexpr std::size_t closing_tail_at = credit_line_size;

static_assert(is_marked_entry(header_block) && is_marked_entry(mode_line) &&
              is_marked_entry(magnification_line) && is_marked_entry(text_spacing) &&
              is_marked_entry(graphics_spacing) && is_marked_entry(text_label) &&
              is_marked_entry(graphics_label) && is_marked_entry(carriage_return) &&
              is_marked_entry(line_feed) && is_marked_entry(condensed_on) &&
              is_marked_entry(condensed_off) && is_marked_entry(closing_block));
static_assert(mode_line[mode_digits_at - 1] == ' ' && mode_line[width_digits_at - 1] == ' ' &&
              mode_line[height_digits_at - 1] == ' ' && mode_line[height_digits_at + 3] == ' ');
static_assert(magnification_line[magnification_digit_at - 1] == 'x' &&
              magnification_line[header_tail_at] == ascii::carriage_return &&
              closing_block[closing_tail_at] == ascii::carriage_return);

}  // namespace huetrace::printer_strings
