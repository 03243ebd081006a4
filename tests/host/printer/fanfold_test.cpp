// SPDX-License-Identifier: MIT
// Fanfold paper as drawn around the print: tractor strips with sprocket holes every half inch,
// perforations, and the bands of greenbar paper under the ink.
#include <gtest/gtest.h>

#include "platform/ascii.h"
#include "tests/host/printer/printout_test_support.h"

namespace huetrace::printer::testing {
namespace {

TEST(Fanfold, StripsWithSprocketHolesBesideThePrintedWidth) {
  PageOptions options;
  options.page_length_inches = 2.0;
  options.tractor_strips = true;
  const Bytes stream = bit_image(39, {all_pins});
  const Printout printout = print(cat({stream, bytes({ascii::form_feed}), stream}), options);
  ASSERT_EQ(printout.pages.size(), 2u);
  for (const Page& page : printout.pages) {
    ASSERT_EQ(page.width, 1530) << "8.5 inches";
    // The print keeps its place 1/4 inch in, the strips' holes are centred 1/8 inch from the
    // edges at 1/4 inch and each half inch down.
    EXPECT_TRUE(inked(page, 45, 10));
    EXPECT_FALSE(inked(page, 46, 10));
    for (int hole_y : {45, 135, 225, 315}) {
      for (int hole_x : {22, 1507}) {
        EXPECT_TRUE(inked(page, hole_x, hole_y)) << hole_x << "," << hole_y;
        EXPECT_FALSE(inked(page, hole_x, hole_y + 45)) << "between holes";
      }
    }
  }
  PageOptions wide = options;
  wide.wide_carriage = true;
  EXPECT_EQ(print(stream, wide).pages.at(0).width, 2682) << "14.9 inches";
}

TEST(Fanfold, GreenbarBandsTintThePaperAndTheInkOnThem) {
  PageOptions options;
  options.greenbar = true;
  // A dot in the first band (white) and one in the second (green), half an inch down.
  const Bytes dot = bit_image(39, {{0x80, 0, 0}});
  const Page page = strip(cat({dot, bytes({esc, 'J', 90, cr}), dot}), options);
  EXPECT_EQ(page.width, 1440);
  EXPECT_EQ(page.pixel(10, 0), Rgb{});
  const Rgb band = page.pixel(10, 90);
  EXPECT_LT(band.red, 255);
  EXPECT_GT(band.green, band.red);
  EXPECT_GT(darkness(page.pixel(0, 90)), darkness(page.pixel(0, 0))) << "ink over green";
}

}  // namespace
}  // namespace huetrace::printer::testing
