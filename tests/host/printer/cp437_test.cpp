// SPDX-License-Identifier: MIT
#include "host/printer/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstring>
#include <string_view>

namespace huetrace {
namespace {

// The C library's own CP437 converter, as the independent table for the printable range.
char32_t iconv_cp437(std::uint8_t byte) {
  iconv_t converter = iconv_open("UTF-32LE", "CP437");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  char in = static_cast<char>(byte);
  std::array<unsigned char, 4> out{};
  char* in_at = &in;
  char* out_at = reinterpret_cast<char*>(out.data());
  std::size_t in_left = 1, out_left = out.size();
  EXPECT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1));
  iconv_close(converter);
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

TEST(Cp437, PrintableRangeMatchesTheCLibrary) {
  for (unsigned byte = 0x20; byte <= 0xFF; ++byte) {
    if (byte == 0x7F)
      continue;  // iconv gives DEL; the screen shows the house glyph
    EXPECT_EQ(cp437_glyph(static_cast<std::uint8_t>(byte)),
              iconv_cp437(static_cast<std::uint8_t>(byte)))
        << "byte " << std::hex << byte;
  }
}

TEST(Cp437, ControlRangeShowsThePcGlyphs) {
  // The pictures a PC's character generator has for bytes 0x01 to 0x1F, then 0x7F.
  constexpr std::u32string_view pictures = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  ASSERT_EQ(pictures.size(), 31u);
  for (std::uint8_t byte = 1; byte < 0x20; ++byte) {
    EXPECT_EQ(cp437_glyph(byte), pictures[byte - 1]) << "byte " << int{byte};
  }
  EXPECT_EQ(cp437_glyph(0x7F), U'⌂');
  EXPECT_EQ(cp437_glyph(0x00), U' ');
}

TEST(Cp437, TypedCharactersFindTheirByte) {
  EXPECT_EQ(cp437_byte(U'é'), 0x82);
  EXPECT_EQ(cp437_byte(U'╔'), 0xC9);
  EXPECT_EQ(cp437_byte(U' '), 0x20);          // not the blank of byte 0
  EXPECT_EQ(cp437_byte(U'↑'), std::nullopt);  // the arrow is a picture of a control byte
  EXPECT_EQ(cp437_byte(U'€'), std::nullopt);
}

}  // namespace
}  // namespace huetrace
