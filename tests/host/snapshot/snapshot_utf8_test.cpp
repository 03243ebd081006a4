// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/printer/cp437.h"
#include "host/snapshot/private/snapshot_utf8.h"
#include "host/snapshot/snapshot.h"
#include "tests/host/snapshot/snapshot_test_files.h"

namespace huetrace::host {
namespace {

std::string cells_text(const Cp437Cells& cells) {
  return std::string(cells.codes.begin(), cells.codes.begin() + cells.count);
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Utf8AsCodePage437, EveryPcGlyphGoesToItsOwnCode) {
  for (unsigned code = 1; code <= 0xFF; ++code) {
    const char32_t glyph = cp437_glyph(static_cast<std::uint8_t>(code));
    EXPECT_EQ(cells_text(cp437_cells(glyph)), std::string(1, static_cast<char>(code)))
        << "code " << code << ", U+" << std::hex << static_cast<unsigned>(glyph);
  }
}

TEST(Utf8AsCodePage437, EveryBoxLineGoesToTheNearestPcLine) {
  const struct {
    char32_t character;
    std::string_view cells;
  } cases[] = {
      {0x2501, "\xC4"},  // heavy horizontal
      {0x2503, "\xB3"},  // heavy vertical
      {0x250F, "\xDA"},  // heavy down and right
      {0x251B, "\xD9"},  // heavy up and left
      {0x251D, "\xC3"},  // vertical light and right heavy
      {0x254B, "\xC5"},  // heavy cross
      {0x2504, "\xC4"},  // light triple dash horizontal
      {0x254F, "\xB3"},  // heavy double dash vertical
      {0x256D, "\xDA"},  // arc down and right
      {0x256F, "\xD9"},  // arc up and left
      {0x2574, "\xC4"},  // light left: a half line
      {0x257B, "\xB3"},  // heavy down
      {0x257E, "\xC4"},  // heavy left and light right
      {0x2552, "\xD5"},  // down single and right double: the PC has it
      {0x256C, "\xCE"},  // double cross
      {0x2571, "/"},     // the diagonals
      {0x2573, "X"},
  };
  for (const auto& [character, cells] : cases) {
    EXPECT_EQ(cells_text(cp437_cells(character)), cells) << std::hex << int(character);
  }
  for (char32_t piece = 0x2500; piece <= 0x257F; ++piece) {
    const Cp437Cells cells = cp437_cells(piece);
    EXPECT_TRUE(cells.count == 1 && cells.codes[0] != '?') << std::hex << int(piece);
  }
}

TEST(Utf8AsCodePage437, OtherCharactersTakeTheirNearestFormOrAQuestionMark) {
  const struct {
    char32_t character;
    std::string_view cells;
  } cases[] = {
      {U'—', "-"},
      {U'–', "-"},
      {U'“', "\""},
      {U'”', "\""},
      {U'‘', "'"},
      {U'…', "..."},
      {U'™', "TM"},
      {U'Ł', "L"},
      {U'ő', "o"},
      {U'Ø', "O"},
      {U'œ', "oe"},
      {U'β', "\xE1"},
      {U'●', "\x07"},
      {U'▁', "\xDC"},
      {U'✓', "\xFB"},
      {U'Ж', "?"},
      {U'ﬁ', "?"},
      // Wide characters take two cells, as a terminal shows them.
      {U'日', "? "},
      {U'😀', "? "},
      {U'Ａ', "A "},
      // Combining marks, variation selectors and joiners take none.
      {0x0301, ""},
      {0xFE0F, ""},
      {0x200D, ""},
  };
  for (const auto& [character, cells] : cases) {
    EXPECT_EQ(cells_text(cp437_cells(character)), cells) << std::hex << int(character);
  }
}

TEST(Utf8AsCodePage437, OnlyWholeShortestFormsAreCharacters) {
  const struct {
    std::string_view bytes;
    char32_t character;  // 0: not a character
    std::size_t length;
  } cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9", U'é', 2},
      {"\xE2\x94\x81", 0x2501, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\x80", 0, 0},              // a continuation byte alone
      {"\xC3", 0, 0},              // cut short
      {"\xC3x", 0, 0},             // broken by ASCII
      {"\xC0\x80", 0, 0},          // overlong
      {"\xE0\x80\x80", 0, 0},      // overlong
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", 0, 0},
  };
  for (const auto& [bytes, character, length] : cases) {
    const auto decoded = decode_utf8(bytes_of(bytes), 0);
    if (character == 0) {
      EXPECT_FALSE(decoded) << ::testing::PrintToString(bytes);
    } else {
      ASSERT_TRUE(decoded) << ::testing::PrintToString(bytes);
      EXPECT_EQ(decoded->character, character);
      EXPECT_EQ(decoded->length, length);
    }
  }
}

// The characters of the first `count` cells of a row of an 80-column text screen.
std::string first_cells(const SnapshotResult& result, std::size_t count, std::size_t row = 0) {
  std::string codes;
  const auto& memory = testing::text_memory(result);
  for (std::size_t cell = 0; cell < count; ++cell)
    codes.push_back(static_cast<char>(memory[2 * (80 * row + cell)]));
  return codes;
}

// UTF-8 text, a tmux pane's or a file's, shows each character in its cells; art in code page 437
// is not taken for UTF-8 by its frames and blocks.
TEST(Utf8AsCodePage437, AnsiTextInUtf8IsReadAsUtf8) {
  SnapshotOptions options;
  const auto pane =
      load_snapshot(bytes_of("\x1B[31m☺┏━┓日x\n╰─é\x1B[0m"), SnapshotFormat::ansi, options);
  EXPECT_EQ(first_cells(pane, 8), "\x01\xDA\xC4\xBF? x ");
  EXPECT_EQ(testing::text_memory(pane)[2 * 6 + 1], 0x04);  // the x is red
  EXPECT_EQ(first_cells(pane, 3, 1), "\xC0\xC4\x82");

  // A double frame and blocks; a block before a shade, which alone would be a letter in UTF-8;
  // text with no character of three bytes is UTF-8 only when said so.
  const struct {
    std::string_view text;
    bool said_utf8;
    std::string_view cells;
  } cases[] = {
      {"\xC9\xCD\xBB\xDB\xDB\xB1", false, "\xC9\xCD\xBB\xDB\xDB\xB1"},
      {"\xDB\xB0", false, "\xDB\xB0"},
      {"caf\xC3\xA9", false, "caf\xC3\xA9"},
      {"caf\xC3\xA9", true, "caf\x82"},
  };
  for (const auto& [text, said_utf8, cells] : cases) {
    options.utf8 = said_utf8;
    EXPECT_EQ(
        first_cells(load_snapshot(bytes_of(text), SnapshotFormat::ansi, options), cells.size()),
        cells)
        << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace huetrace::host
