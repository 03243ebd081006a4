// SPDX-License-Identifier: MIT
// Text: letters from the font, CP437 box and block characters that join, overstrike, the margin.
#include <gtest/gtest.h>

#include <set>

#include "tests/host/printer/printout_test_support.h"

namespace huetrace::printer::testing {
namespace {

constexpr int cell_width = 18;   // 10 characters per inch at 180 dpi
constexpr int line_height = 30;  // the power-on line spacing, 1/6 inch

std::vector<int> inked_in_cell(const Page& page, int cell) {
  std::vector<int> dots;
  for (int y = 0; y < line_height; ++y) {
    for (int x = cell * cell_width; x < (cell + 1) * cell_width; ++x) {
      if (inked(page, x, y)) {
        dots.push_back(y * cell_width + x % cell_width);
      }
    }
  }
  return dots;
}

TEST(Characters, LettersAndDigitsPrintDistinctShapesInTheirOwnCells) {
  const std::string characters = "AHMWgjq09@\x80\x9B\xE0\xE3";
  const Page page = strip(text(characters));
  std::set<std::vector<int>> shapes;
  for (std::size_t cell = 0; cell < characters.size(); ++cell) {
    const std::vector<int> dots = inked_in_cell(page, static_cast<int>(cell));
    EXPECT_GT(dots.size(), 20u) << "character " << cell;
    shapes.insert(dots);
  }
  EXPECT_EQ(shapes.size(), characters.size()) << "two characters print alike";
  EXPECT_LE(page.height, line_height) << "ink below the line";
  EXPECT_TRUE(inked_columns(page, 0, static_cast<int>(characters.size()) * cell_width).empty());
  EXPECT_TRUE(inked_in_cell(strip(text(" ")), 0).empty());
}

// A frame of CP437 line characters, three lines at 1/6 inch: each line and each corner meets its
// neighbours, across cell edges and across line edges.
TEST(Characters, FrameCharactersJoinAcrossCellsAndLines) {
  struct Frame {
    const char* what;
    std::string lines;
  };
  const std::vector<Frame> frames = {
      {"double", "\xC9\xCD\xCD\xBB\r\n\xBA  \xBA\r\n\xC8\xCD\xCD\xBC\r\n"},
      {"single", "\xDA\xC4\xC4\xBF\r\n\xB3  \xB3\r\n\xC0\xC4\xC4\xD9\r\n"},
      {"double across single", "\xD6\xC4\xC4\xB7\r\n\xBA  \xBA\r\n\xD3\xC4\xC4\xBD\r\n"},
      {"single across double", "\xD5\xCD\xCD\xB8\r\n\xB3  \xB3\r\n\xD4\xCD\xCD\xBE\r\n"},
  };
  for (const Frame& frame : frames) {
    const Page page = strip(text(frame.lines));
    // The vertical strokes of the sides, seen half-way down the middle line.
    for (int side : {0, 3}) {
      const std::vector<int> strokes = inked_columns(page, line_height + line_height / 2,
                                                     side * cell_width, (side + 1) * cell_width);
      ASSERT_FALSE(strokes.empty()) << frame.what;
      for (int x : strokes) {
        // Unbroken from the middle of the top line to the middle of the bottom line.
        for (int y = line_height / 2 + 4; y < 2 * line_height + line_height / 2 - 4; ++y) {
          ASSERT_TRUE(inked(page, x, y)) << frame.what << ": gap at " << x << "," << y;
        }
      }
    }
    // The horizontal strokes of the top and bottom, seen in the middle of the second cell.
    for (int line : {0, 2}) {
      const std::vector<int> strokes = inked_rows(page, cell_width + cell_width / 2,
                                                  line * line_height, (line + 1) * line_height);
      ASSERT_FALSE(strokes.empty()) << frame.what;
      for (int y : strokes) {
        for (int x = cell_width / 2 + 4; x < 3 * cell_width + cell_width / 2 - 4; ++x) {
          ASSERT_TRUE(inked(page, x, y)) << frame.what << ": gap at " << x << "," << y;
        }
      }
    }
    for (int y = line_height; y < 2 * line_height; ++y) {
      ASSERT_TRUE(inked_columns(page, y, cell_width, 3 * cell_width).empty())
          << frame.what << ": ink inside the frame on row " << y;
    }
  }
}

TEST(Characters, FullBlocksFillTheirCellsEdgeToEdge) {
  const Page page = strip(text("\xDB\xDB\r\n\xDB\xDB\r\n"));
  for (int y = 0; y < 2 * line_height; ++y) {
    ASSERT_EQ(inked_columns(page, y, 0, 3 * cell_width).size(), 2u * cell_width) << "row " << y;
  }
  // Half blocks: the upper and lower halves of two lines make one full-height bar.
  const Page halves = strip(text("\xDC\r\n\xDF\r\n"));
  EXPECT_EQ(inked_rows(halves, 0).front(), line_height / 2);
  EXPECT_EQ(inked_rows(halves, 0).back(), line_height + line_height / 2 - 1);
  EXPECT_EQ(inked_rows(halves, 0).size(), static_cast<std::size_t>(line_height));
}

// BS goes back one character: the character struck again lands on itself and prints darker.
TEST(Characters, BackspaceOverstrikesDarker) {
  const Page once = strip(text("AB\n"));
  const Page twice = strip(text("A\bAB\n"));
  int darker = 0;
  for (int y = 0; y < line_height; ++y) {
    for (int x = 0; x < 2 * cell_width; ++x) {
      ASSERT_EQ(inked(once, x, y), inked(twice, x, y)) << x << "," << y;
      if (x < cell_width && inked(once, x, y)) {
        ASSERT_GT(darkness(twice.pixel(x, y)), darkness(once.pixel(x, y)));
        ++darker;
      } else {
        ASSERT_EQ(once.pixel(x, y), twice.pixel(x, y));
      }
    }
  }
  EXPECT_GT(darker, 0);
  EXPECT_EQ(strip(text("\bA")).rgb(), strip(text("A")).rgb()) << "BS at the left margin";
}

// A character that no longer fits before the right margin goes to the start of the next line.
TEST(Characters, TextPastTheRightMarginGoesOnTheNextLine) {
  struct Case {
    bool wide;
    int fitting;
  };
  for (const Case& c : {Case{false, 80}, Case{true, 136}}) {
    PageOptions options;
    options.wide_carriage = c.wide;
    const Page full =
        strip(text(std::string(static_cast<std::size_t>(c.fitting), '\xDB')), options);
    EXPECT_EQ(full.width, c.fitting * cell_width);
    EXPECT_TRUE(inked_rows(full, 0, line_height).empty());
    const Page over =
        strip(text(std::string(static_cast<std::size_t>(c.fitting + 1), '\xDB')), options);
    EXPECT_EQ(inked_columns(over, line_height).size(), static_cast<std::size_t>(cell_width));
  }
}

// CAN takes back the text of the line not printed yet and DEL its last character; what prints
// the line (CR, a feed, a full line, graphics) puts it beyond their reach, and the settings made
// between stay.
TEST(Characters, CancelAndDeleteTakeBackTheLinesTextNotYetPrinted) {
  constexpr std::uint8_t can = 0x18;
  constexpr std::uint8_t del = 0x7F;
  const std::string full_line(80, 'X');
  struct Case {
    const char* what;
    Bytes stream;
    Bytes same_as;
  };
  const std::vector<Case> cases = {
      {"CAN: the line's text", cat({text("ABC"), bytes({can}), text("D")}), text("D")},
      {"CAN keeps the settings", cat({text("A"), bytes({esc, 'E', can}), text("B")}),
       cat({bytes({esc, 'E'}), text("B")})},
      {"CAN keeps the ink", cat({text("A"), bytes({esc, 'r', 1, can}), text("B")}),
       cat({bytes({esc, 'r', 1}), text("B")})},
      {"CAN after CR", cat({text("ABC\r"), bytes({can}), text("D")}), text("ABC\rD")},
      {"CAN after a feed", cat({text("AB"), bytes({esc, 'J', 30, can}), text("C")}),
       cat({text("AB"), bytes({esc, 'J', 30}), text("C")})},
      {"CAN after graphics", cat({text("AB"), bit_image(39, {all_pins}), bytes({can})}),
       cat({text("AB"), bit_image(39, {all_pins})})},
      {"CAN after a full line", cat({text(full_line + "YZ"), bytes({can}), text("W")}),
       text(full_line + "W")},
      {"DEL: the last character", cat({text("ABC"), bytes({del}), text("D")}), text("ABD")},
      {"DEL twice", cat({text("ABC"), bytes({del, del}), text("D")}), text("AD")},
      {"DEL after CR", cat({text("A\r"), bytes({del}), text("B")}), text("A\rB")},
      {"DEL of an overstruck character", cat({text("A"), bytes({0x08}), text("_"), bytes({del})}),
       text("A")},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(strip(c.stream).rgb() == strip(c.same_as).rgb()) << c.what;
  }
}

TEST(Characters, AMissingFontIsNamedWhenTextIsPrinted) {
  PageOptions options;
  options.font = "/no/such/folder/font.ttf";
  const auto printed = render_stream(text("A"), options);
  ASSERT_FALSE(printed) << "no error for a missing font";
  EXPECT_EQ(printed.error().kind, PrintoutErrorKind::no_font);
  EXPECT_NE(printed.error().message.find("/no/such/folder/font.ttf"), std::string::npos)
      << printed.error().message;
  // Bit images need no font.
  EXPECT_FALSE(print(bit_image(39, {all_pins}), options).blank);
}

}  // namespace
}  // namespace huetrace::printer::testing
