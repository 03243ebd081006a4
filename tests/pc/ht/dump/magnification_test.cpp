// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>

#include "pc/ht/dump/dump_screen.h"
#include "pc/ht/dump/private/mode_geometry.h"

namespace huetrace {
namespace {

TEST(ModeGeometry, Bit7OfTheReportedModeIsSetAside) {
  EXPECT_EQ(geometry_of(0x83).width, 80);
  EXPECT_TRUE(geometry_of(0x83).is_text());
  EXPECT_EQ(geometry_of(0x8D).width, 320);
  EXPECT_TRUE(geometry_of(0x8D).is_ega_class());
  EXPECT_EQ(geometry_of(0x90).height, 350);
  EXPECT_EQ(geometry_of(0x87).video_segment(), 0xB000);
}

TEST(ModeGeometry, ModesWithoutARowAreNotPrinted) {
  for (std::uint8_t mode : {0x08, 0x0A, 0x0C, 0x8A, 0x11, 0x14, 0x7F, 0x91, 0xFF}) {
    EXPECT_EQ(geometry_of(mode).width, 0) << int{mode};
  }
}

struct MagnifyCase {
  const char* what;
  std::uint8_t magnify;
  bool wide_printer;
  bool landscape_before;
  std::uint16_t screen_width;
  std::uint8_t stored_after;
  bool landscape_after;
  std::uint8_t magnification;
};

TEST(SettleMagnificationAndOrientation, SettlesMagnificationAndOrientation) {
  const MagnifyCase cases[] = {
      {"narrow printer lowers 6 to 4, which fits 320", 6, false, false, 320, 4, false, 4},
      {"narrow printer lowers 6 to 4, too wide for 640", 6, false, false, 640, 4, true, 4},
      {"wide printer keeps 6 at 320", 6, true, false, 320, 6, false, 6},
      {"wide printer, 6 is above the 640 limit of 3", 6, true, false, 640, 6, true, 6},
      {"wide printer, 3 fits 640", 3, true, false, 640, 3, false, 3},
      {"narrow printer, 4 fits 320", 4, false, false, 320, 4, false, 4},
      {"narrow printer, 2 fits 640", 2, false, false, 640, 2, false, 2},
      {"narrow printer, 3 is too wide for 640", 3, false, false, 640, 3, true, 3},
      {"text width 80 counts as not 320", 3, false, false, 80, 3, true, 3},
      {"text width 40, 2 fits", 2, false, false, 40, 2, false, 2},
      {"landscape once set stays set", 1, false, true, 320, 1, true, 1},
      {"0 is used as 1 and stays stored", 0, false, false, 640, 0, false, 1},
      {"5 is used as 4 and stays stored", 5, false, false, 320, 5, false, 4},
      {"5 as 4 is too wide for 640", 5, false, false, 640, 5, true, 4},
      {"7 is used as 6, lowered to 4 but not stored", 7, false, false, 320, 7, false, 4},
      {"7 is used as 6 on a wide printer", 7, true, false, 320, 7, false, 6},
      {"255 is used as 6", 255, true, false, 640, 255, true, 6},
  };
  for (const MagnifyCase& row : cases) {
    SettingsBlock settings = builtin_block;
    settings.magnify = row.magnify;
    settings.options = static_cast<std::uint8_t>((row.wide_printer ? option::wide_printer : 0) |
                                                 (row.landscape_before ? option::landscape : 0));
    const std::uint8_t magnification =
        settle_magnification_and_orientation(settings, row.screen_width);
    EXPECT_EQ(magnification, row.magnification) << row.what;
    EXPECT_EQ(settings.magnify, row.stored_after) << row.what;
    EXPECT_EQ(settings.has(option::landscape), row.landscape_after) << row.what;
    EXPECT_EQ(settings.has(option::wide_printer), row.wide_printer) << row.what;
  }
}

}  // namespace
}  // namespace huetrace
