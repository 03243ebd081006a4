// SPDX-License-Identifier: MIT
// Graphics of both heads, from the densities and pin layouts of the command reference: ESC * in
// every density, ESC K/L/Y/Z and their reassignment by ESC ?, the 9-pin ESC ^, and ESC/P2 raster
// graphics (ESC .) as they are and in runs.
#include <gtest/gtest.h>

#include "tests/host/printer/printout_test_support.h"

namespace huetrace::printer::testing {
namespace {

PageOptions nine_pin() {
  PageOptions options;
  options.head = PrintHead::nine_pin;
  return options;
}

// ESC * m with `columns` columns of the top pin, then a one-column probe of the bottom pin (of
// density 39 on the 24-pin head, 0 on the 9-pin), which lands where the image left the head.
Bytes image_then_probe(int density, int columns, int bytes_per_column, PrintHead head) {
  Bytes out = bytes({esc, '*', density, columns, 0});
  for (int column = 0; column < columns; ++column) {
    out.push_back(0x80);
    out.insert(out.end(), static_cast<std::size_t>(bytes_per_column - 1), 0);
  }
  const Bytes probe = head == PrintHead::nine_pin ? bytes({esc, '*', 0, 1, 0, 0x01})
                                                  : bytes({esc, '*', 39, 1, 0, 0, 0, 0x01});
  return cat({out, probe});
}

TEST(Graphics, EveryDensityMovesTheHeadByItsColumns) {
  struct Case {
    int density;
    int bytes_per_column;
    int columns_per_inch;
  };
  const std::vector<Case> eight_dot = {{0, 1, 60}, {1, 1, 120}, {2, 1, 120}, {3, 1, 240},
                                       {4, 1, 80}, {5, 1, 72},  {6, 1, 90},  {7, 1, 144}};
  const std::vector<Case> twenty_four_dot = {
      {32, 3, 60}, {33, 3, 120}, {38, 3, 90}, {39, 3, 180}, {40, 3, 360}};
  constexpr int columns = 36;  // a whole number of dots at every density
  for (PrintHead head : {PrintHead::twenty_four_pin, PrintHead::nine_pin}) {
    PageOptions options;
    options.head = head;
    std::vector<Case> cases = eight_dot;
    if (head == PrintHead::twenty_four_pin) {
      cases.insert(cases.end(), twenty_four_dot.begin(), twenty_four_dot.end());
    }
    // The probe's pin: the 24-pin's 24th row, the 9-pin's 8th pin 7/72 inch down.
    const int probe_row = head == PrintHead::nine_pin ? 18 : 23;
    for (const Case& c : cases) {
      const Page page =
          strip(image_then_probe(c.density, columns, c.bytes_per_column, head), options);
      const int end = columns * dots_per_inch / c.columns_per_inch;
      const std::vector<int> probe = inked_columns(page, probe_row);
      ASSERT_FALSE(probe.empty()) << "density " << c.density;
      EXPECT_EQ(probe.front(), end) << "density " << c.density;
      const int last = (columns - 1) * dots_per_inch / c.columns_per_inch;
      EXPECT_TRUE(inked(page, last, 0)) << "density " << c.density << ": the last column";
    }
  }
}

TEST(Graphics, ANinePinHeadSkipsTwentyFourDotImagesAndSaysSo) {
  const Printout printout = print(bit_image(39, {all_pins, all_pins}), nine_pin());
  EXPECT_TRUE(printout.blank);
  ASSERT_EQ(printout.skipped_commands.size(), 1u);
  EXPECT_EQ(describe(printout.skipped_commands[0]),
            "ESC * 39 on a 9-pin printer is not a command of this printer: skipped; once");
}

TEST(Graphics, EightDotPinsAreAThirdOfTheHeadApart) {
  // The top and bottom pins of an 8-dot column: 1/60 inch apart on the 24-pin head (every third
  // pin, 3 dots each), 1/72 inch on the 9-pin (pins 1 and 8, 7/72 inch apart, 2 or 3 dots each).
  const Bytes column = bytes({esc, '*', 0, 1, 0, 0x81});
  EXPECT_EQ(inked_rows(strip(column), 0), (std::vector<int>{0, 1, 2, 21, 22, 23}));
  EXPECT_EQ(inked_rows(strip(column, nine_pin()), 0), (std::vector<int>{0, 1, 17, 18, 19}));
}

TEST(Graphics, EscQuestionMarkGivesAnImageLetterAnotherDensity) {
  // ESC K is 60 columns an inch until ESC ? K 3 makes it 240.
  const Bytes columns = bytes({esc, 'K', 4, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(inked_columns(strip(columns), 0), (std::vector<int>{0, 3, 6, 9}));
  EXPECT_EQ(inked_columns(strip(cat({bytes({esc, '?', 'K', 3}), columns})), 0),
            (std::vector<int>{0, 1, 2}));
  // ESC @ gives the letters their own densities again.
  EXPECT_EQ(inked_columns(strip(cat({bytes({esc, '?', 'K', 3, esc, '@'}), columns})), 0),
            (std::vector<int>{0, 3, 6, 9}));
}

TEST(Graphics, NineDotImagesFireTheNinthPinFromTheSecondByte) {
  // Pin 1 from the first byte's top bit, pin 9, 8/72 inch below it, from the second's.
  const Bytes image = bytes({esc, '^', 0, 2, 0, 0x80, 0x00, 0x00, 0x80});
  const Page page = strip(image, nine_pin());
  EXPECT_EQ(inked_rows(page, 0), (std::vector<int>{0, 1}));
  EXPECT_EQ(inked_rows(page, 3), (std::vector<int>{20, 21}));
  EXPECT_TRUE(print(image).skipped_commands.size() == 1) << "no ESC ^ on a 24-pin head";
}

TEST(Graphics, RasterRowsAndColumnsAtTheirSpacing) {
  // Two rows of 12 dots, 1/180 inch apart (v = h = 20/3600), the first dots 0 and 11 and the
  // second dot 5; then a probe column where the image left the head.
  const Bytes probe = bit_image(39, {{0x80, 0, 0}});
  const Bytes plain = bytes({esc, '.', 0, 20, 20, 2, 12, 0, 0x80, 0x10, 0x04, 0x00});
  const Bytes in_runs = bytes({esc, '.', 1, 20, 20, 2, 12, 0, 1, 0x80, 0x10, 0, 0x04, 0xFF, 0x00});
  for (const Bytes& image : {plain, in_runs}) {
    const Page page = strip(cat({image, probe}));
    EXPECT_EQ(inked_columns(page, 0, 0, 20), (std::vector<int>{0, 11, 12}));
    EXPECT_EQ(inked_columns(page, 1, 0, 20), (std::vector<int>{5}));
  }
  // At 1/90 inch (40/3600) the same dots lie twice as far apart.
  const Page wide = strip(bytes({esc, '.', 0, 40, 40, 2, 12, 0, 0x80, 0x10, 0x04, 0x00}));
  EXPECT_EQ(inked_columns(wide, 0), (std::vector<int>{0, 22}));
  EXPECT_EQ(inked_columns(wide, 2), (std::vector<int>{10}));
}

TEST(Graphics, EscParenRSelectsTheInk) {
  // ESC ( r 02 00 00 c: 1 is magenta, which leaves green out of the paper's light.
  const Page page = strip(cat({bytes({esc, '(', 'r', 2, 0, 0, 1}), bit_image(39, {all_pins})}));
  const Rgb dot = page.pixel(0, 0);
  EXPECT_LT(dot.green, dot.red);
  EXPECT_LT(dot.green, dot.blue);
}

}  // namespace
}  // namespace huetrace::printer::testing
