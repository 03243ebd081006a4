// SPDX-License-Identifier: MIT
// Where the head puts dots: bit-image columns, horizontal moves and line feeds.
#include <gtest/gtest.h>

#include "tests/host/printer/printout_test_support.h"

namespace huetrace::printer::testing {
namespace {

const Bytes letter_quality = bytes({esc, 'x', '1'});

TEST(BitImage, TheMostSignificantBitOfAColumnIsItsTopPin) {
  // Pins 0 (top), 15, 17 and 23 (bottom).
  const Page page = strip(bit_image(39, {{0x80, 0x01, 0x41}}));
  EXPECT_EQ(inked_rows(page, 0, 0, 30), (std::vector<int>{0, 15, 17, 23}));
  EXPECT_TRUE(inked_rows(page, 1, 0, 30).empty());
}

// A pin's dot is 1/180 inch whatever the density: at 180 columns an inch (39) the columns touch;
// at 120 (33), 90 (38, half density) and 60 (32) there is paper between them. The head ends after
// the image, where the next one starts.
TEST(BitImage, ColumnsAreDotsAtTheirDensitysPitch) {
  struct Case {
    int density;
    std::vector<int> first_image;
    int next_image_at;
  };
  for (const Case& c : {Case{39, {0, 1, 2}, 3}, Case{33, {0, 1, 3}, 4}, Case{38, {0, 2, 4}, 6},
                        Case{32, {0, 3, 6}, 9}}) {
    const Page page = strip(
        cat({bit_image(c.density, {all_pins, all_pins, all_pins}), bit_image(39, {{0x80, 0, 0}})}));
    std::vector<int> expected = c.first_image;
    expected.push_back(c.next_image_at);
    EXPECT_EQ(inked_columns(page, 0, 0, 20), expected) << "density " << c.density;
    EXPECT_EQ(inked_columns(page, 23, 0, 20), c.first_image) << "density " << c.density;
  }
}

// ESC \ counts in 1/180 inch in letter quality and in 1/120 inch in draft, the state after power-on
// and after ESC @; it moves from where the head is, so after CR from the left margin.
TEST(Skip, MovesByTheUnitOfThePrintQuality) {
  struct Case {
    const char* what;
    Bytes before;
    int units;
    int expected_x;
  };
  const Bytes five_columns = bit_image(39, std::vector(5, all_pins));
  const std::vector<Case> cases = {
      {"letter quality, after CR", cat({letter_quality, five_columns, bytes({cr})}), 10, 10},
      {"draft at power-on", bytes({cr}), 10, 15},
      {"draft by ESC x '0'", cat({letter_quality, bytes({esc, 'x', '0', cr})}), 10, 15},
      {"draft by ESC x 0", cat({letter_quality, bytes({esc, 'x', 0, cr})}), 10, 15},
      {"draft again after ESC @", cat({letter_quality, bytes({esc, '@', cr})}), 10, 15},
      {"relative to the head, without CR", cat({letter_quality, five_columns}), 3, 8},
      {"backwards", cat({letter_quality, five_columns}), -2, 3},
      {"not past the left margin", cat({letter_quality, five_columns, bytes({cr})}), -1, 0},
      {"not past the right margin", cat({letter_quality, bytes({cr})}), 1441, 0},
  };
  for (const Case& c : cases) {
    const auto units = static_cast<std::uint16_t>(c.units);
    // The probe prints only its bottom pin, so it shows where the bottom row is darker than the
    // row above it, also over the full columns printed before.
    const Page page = strip(cat(
        {c.before, bytes({esc, 0x5C, units & 0xFF, units >> 8}), bit_image(39, {{0, 0, 0x01}})}));
    std::vector<int> probe;
    for (int x = 0; x < 40; ++x) {
      if (darkness(page.pixel(x, 23)) > darkness(page.pixel(x, 22))) {
        probe.push_back(x);
      }
    }
    EXPECT_EQ(probe, std::vector<int>{c.expected_x}) << c.what;
  }
}

TEST(LineFeed, AdvancesByTheLineSpacing) {
  struct Case {
    const char* what;
    Bytes spacing;
    int line_feeds;
    int expected_row;
  };
  const std::vector<Case> cases = {
      {"1/6 inch at power-on", {}, 2, 60},
      {"ESC 3 n: n/180 inch", bytes({esc, '3', 24}), 3, 72},
      {"ESC 3 0: no advance", bytes({esc, '3', 0}), 3, 0},
      {"ESC 2: 1/6 inch again", bytes({esc, '3', 24, esc, '2'}), 1, 30},
      {"ESC 0: 1/8 inch", bytes({esc, '0'}), 2, 45},
      {"ESC A n: n/60 inch", bytes({esc, 'A', 10}), 1, 30},
      {"ESC + n: n/360 inch", bytes({esc, '+', 90}), 1, 45},
      {"ESC J n feeds n/180 inch at once", bytes({esc, 'J', 36}), 0, 36},
  };
  for (const Case& c : cases) {
    const Page page = strip(cat(
        {c.spacing, Bytes(static_cast<std::size_t>(c.line_feeds), lf), bit_image(39, {all_pins})}));
    const std::vector<int> rows = inked_rows(page, 0);
    ASSERT_FALSE(rows.empty()) << c.what;
    EXPECT_EQ(rows.front(), c.expected_row) << c.what;
    EXPECT_EQ(rows.size(), 24u) << c.what;
  }
}

// ESC @ puts back the line spacing, the ink, the pitch and draft quality: a printer reset after
// changing them prints as one that was never changed.
TEST(Reset, RestoresThePowerOnSettings) {
  const Bytes changes = bytes({esc, '3', 10, esc, 'r', 2, esc, 'x', '1', esc, 'M'});
  const Bytes probe = cat({text("xx"), bit_image(39, {all_pins}), bytes({lf}), text("x"),
                           bytes({cr, esc, 0x5C, 10, 0}), bit_image(39, {all_pins})});
  const Page untouched = strip(probe);
  EXPECT_NE(strip(cat({changes, probe})).rgb(), untouched.rgb());
  EXPECT_EQ(strip(cat({changes, bytes({esc, '@'}), probe})).rgb(), untouched.rgb());
}

}  // namespace
}  // namespace huetrace::printer::testing
