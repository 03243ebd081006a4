// SPDX-License-Identifier: MIT
#include "pc/ht/resident/hot_key.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/ht/resident/resident_image.h"

namespace huetrace {
namespace {

std::string banner_text(const ResidentImage& image) {
  return std::string(image.banner.data());
}

struct HotKeyCase {
  std::uint8_t hot_key;
  std::uint8_t make_code;
  const char* banner;
};

class ApplyHotKey : public ::testing::TestWithParam<HotKeyCase> {};

TEST_P(ApplyHotKey, SetsPressReleaseSequenceAndBannerLabel) {
  const HotKeyCase& key = GetParam();
  auto image = std::make_unique<ResidentImage>();
  image->settings.hot_key = key.hot_key;
  apply_hot_key(*image);

  const auto release = static_cast<std::uint8_t>(key.make_code + 0x80);
  EXPECT_EQ(image->hot_key_sequence.length, 4);
  EXPECT_EQ(image->hot_key_sequence.codes,
            (std::array<std::uint8_t, 4>{key.make_code, release, key.make_code, release}));
  EXPECT_EQ(banner_text(*image), key.banner);
}

INSTANTIATE_TEST_SUITE_P(EachKeyAndOutOfTable, ApplyHotKey,
                         ::testing::Values(HotKeyCase{0, 0x1D, "KROMEX V2.2 Press < CTRL > twice"},
                                           HotKeyCase{1, 0x2A, "KROMEX V2.2 Press <L SHFT> twice"},
                                           HotKeyCase{2, 0x36, "KROMEX V2.2 Press <R SHFT> twice"},
                                           HotKeyCase{3, 0x38, "KROMEX V2.2 Press < ALT  > twice"},
                                           // No table entry: HT's built-in key.
                                           HotKeyCase{4, 0x1D, "KROMEX V2.2 Press < CTRL > twice"},
                                           HotKeyCase{0xFF, 0x1D,
                                                      "KROMEX V2.2 Press < CTRL > twice"}));

TEST(ApplyHotKeyState, LeavesMatchPositionWindowAndFlagsAlone) {
  auto image = std::make_unique<ResidentImage>();
  image->sequence_position = 2;
  image->window_ticks = 7;
  image->request_flags.set(RequestFlag::window_open);
  image->core_flags.set(CoreFlag::popup_outside_dos);
  image->settings.hot_key = 1;
  apply_hot_key(*image);

  EXPECT_EQ(image->sequence_position, 2);
  EXPECT_EQ(image->window_ticks, 7);
  EXPECT_EQ(image->request_flags.byte, 0x02);
  EXPECT_EQ(image->core_flags.byte, 0x80);
}

}  // namespace
}  // namespace huetrace
