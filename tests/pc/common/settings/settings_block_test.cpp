// SPDX-License-Identifier: MIT
#include "pc/common/settings/settings_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

namespace huetrace {
namespace {

std::uint8_t sum_of(const SettingsBytes& bytes, int first, int last) {
  return static_cast<std::uint8_t>(
      std::accumulate(bytes.begin() + first, bytes.begin() + last + 1, 0));
}

TEST(SettingsBlock, FactoryBlocksHoldTheDocumentedBytes) {
  const SettingsBytes expected = {0x00, 0x4B, 0x58, 0x22, 0x00, 0, 0, 2, 0,  //
                                  0,    3,    6,    2,    5,    1, 7, 0,     // text_inks
                                  0,    3,    1,    8,                       // cga_inks
                                  0,    3,    6,    2,    5,    1, 4, 8,     // ega_inks
                                  3,    7,    0,                             // inverses, hot_key
                                  0,    0,    0,    0,    0,    0, 0, 0, 0, 0};
  EXPECT_EQ(settings_bytes(builtin_block), expected);

  SettingsBytes defaults = expected;
  defaults[3] = 0x10;
  EXPECT_EQ(settings_bytes(default_block), defaults);
}

TEST(SettingsBlock, ChecksumOfTheFactoryBlocks) {
  EXPECT_EQ(settings_checksum(default_block), 0xAA);
  EXPECT_EQ(settings_checksum(builtin_block), 0xBC);
}

TEST(SettingsBlock, ChecksumWrapsModulo256AndIgnoresByteZero) {
  SettingsBytes bytes = {};
  bytes[0] = 0x55;
  for (int i = 1; i < settings_size; ++i)
    bytes[i] = 0xFF;
  // 0xAA + 41 * 0xFF = 0xAA - 41 (mod 256)
  EXPECT_EQ(settings_checksum(settings_from_bytes(bytes)), static_cast<std::uint8_t>(0xAA - 41));
}

SettingsBlock saved(SettingsBlock block) {
  block.checksum = settings_checksum(block);
  return block;
}

TEST(SettingsBlock, BothReadersAcceptASavedBlock) {
  SettingsBlock block = default_block;
  block.options = option::bw_invert | option::wide_printer;
  block.ega_inks[5] = ink::brown;
  for (SettingsReader reader : {SettingsReader::utility, SettingsReader::installer}) {
    EXPECT_TRUE(is_valid_settings_file(saved(block), reader));
  }
}

struct Damage {
  const char* what;
  int offset;
  std::uint8_t value;
  bool utility_accepts;
  bool installer_accepts;
};

// Each row changes one byte of a correctly saved block.
TEST(SettingsBlock, ReadersJudgeADamagedFile) {
  const Damage cases[] = {
      {"first magic letter", 1, 'k', false, false},
      {"second magic letter", 2, 'Y', false, false},
      {"checksum off by one", 0, 0xAB, false, false},
      {"byte 39, the last the installer sums", 39, 1, false, false},
      {"byte 40, summed by the utility only", 40, 1, false, true},
      {"byte 41, summed by the utility only", 41, 1, false, true},
  };
  for (const Damage& damage : cases) {
    SettingsBytes bytes = settings_bytes(saved(default_block));
    bytes[damage.offset] = damage.value;
    const SettingsBlock block = settings_from_bytes(bytes);
    EXPECT_EQ(is_valid_settings_file(block, SettingsReader::utility), damage.utility_accepts)
        << damage.what;
    EXPECT_EQ(is_valid_settings_file(block, SettingsReader::installer), damage.installer_accepts)
        << damage.what;
  }
}

TEST(SettingsBlock, InstallerComparesByteZeroWithTheSumOfBytes1To39) {
  SettingsBytes bytes = settings_bytes(default_block);
  bytes[40] = 0x12;
  bytes[41] = 0x34;
  bytes[0] = static_cast<std::uint8_t>(0xAA + sum_of(bytes, 1, 39));
  EXPECT_TRUE(is_valid_settings_file(settings_from_bytes(bytes), SettingsReader::installer));
  EXPECT_FALSE(is_valid_settings_file(settings_from_bytes(bytes), SettingsReader::utility));
}

TEST(SettingsBlock, InkNamesAndRange) {
  EXPECT_STREQ(ink_names[ink::black], "Black");
  EXPECT_STREQ(ink_names[ink::violet], "Violet");
  EXPECT_STREQ(ink_names[ink::brown], "Brown");
  EXPECT_STREQ(ink_names[ink::white], "White");
  EXPECT_EQ(ink_in_range(ink::brown), ink::brown);
  EXPECT_EQ(ink_in_range(ink::white), ink::white);
  EXPECT_EQ(ink_in_range(9), ink::white);
  EXPECT_EQ(ink_in_range(0xFF), ink::white);
}

}  // namespace
}  // namespace huetrace
