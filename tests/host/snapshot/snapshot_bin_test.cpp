// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "tests/host/snapshot/snapshot_test_files.h"

namespace huetrace::host {
namespace {

using testing::Bytes;
using testing::joined;
using testing::numbered_cells;

Bytes sauce(std::uint8_t data_type, std::uint8_t width_in_pairs, std::uint8_t comment_lines) {
  return testing::sauce_record(data_type, width_in_pairs, 0, comment_lines);
}

Bytes comment_block(std::size_t lines) {
  return joined({testing::text_bytes("COMNT"), Bytes(64 * lines, 'c')});
}

constexpr std::uint8_t binary_text = 5;
const Bytes end_of_file{0x1A};

TEST(BinSnapshot, IsDisplayMemoryFromItsFirstByteInMode3) {
  const Bytes cells = numbered_cells(80 * 25);
  const auto result = load_bin(cells, {});
  EXPECT_EQ(testing::loaded(result).mode, 0x03);
  EXPECT_EQ(testing::loaded(result).page, 0);
  EXPECT_EQ(testing::text_memory(result), cells);
}

TEST(BinSnapshot, SauceRecordCommentsAndEndMarkAreNotScreenData) {
  const Bytes cells = numbered_cells(40 * 25);
  const auto result =
      load_bin(joined({cells, end_of_file, comment_block(2), sauce(binary_text, 20, 2)}), {});
  EXPECT_EQ(testing::loaded(result).mode, 0x01);  // SAUCE: 20 pairs, 40 columns
  EXPECT_EQ(testing::text_memory(result), cells);

  const auto without_comments =
      load_bin(joined({cells, end_of_file, sauce(binary_text, 20, 0)}), {});
  EXPECT_EQ(testing::text_memory(without_comments), cells);
}

TEST(BinSnapshot, TheModeFollowsTheOptions) {
  struct Case {
    SnapshotOptions options;
    std::uint8_t mode;
  };
  const Case cases[] = {
      {testing::with_columns(40), 0x01}, {testing::with_mono(), 0x07},
      {testing::with_mode(0x83), 0x83},  // bit 7 kept as the BIOS reports it
      {testing::with_mode(0x00), 0x00},  {testing::with_mode(0x07), 0x07},
  };
  const Bytes cells = numbered_cells(80 * 25);
  for (const Case& c : cases) {
    EXPECT_EQ(testing::loaded(load_bin(cells, c.options)).mode, c.mode);
  }
}

TEST(BinSnapshot, AFileOfWholePagesIsDisplayMemoryShowingThePageAsked) {
  const Bytes eight_pages = numbered_cells(8 * 4096 / 2);
  const auto result = load_bin(eight_pages, testing::with_page(7));
  EXPECT_EQ(testing::loaded(result).page, 7);
  EXPECT_EQ(testing::text_memory(result), eight_pages);
  ASSERT_EQ(testing::loaded(result).notes.size(), 1u);
  EXPECT_NE(testing::loaded(result).notes[0].find("8 pages of display memory; page 7 is shown"),
            std::string::npos)
      << testing::loaded(result).notes[0];

  // One page with the bytes past its 25 rows, as a dump of it holds them.
  EXPECT_TRUE(testing::loaded(load_bin(numbered_cells(4096 / 2), {})).notes.empty());
}

TEST(BinSnapshot, AllScreensOfDisplayMemoryAreItsPages) {
  const Bytes two_pages = numbered_cells(2 * 4096 / 2);
  const auto every = testing::every_screen(two_pages, SnapshotFormat::bin);
  ASSERT_EQ(testing::error_kind(every), std::nullopt);
  const auto& screens = *every;
  ASSERT_EQ(screens.size(), 2u);
  for (std::uint8_t page = 0; page < 2; ++page) {
    EXPECT_EQ(screens[page].page, page);
    EXPECT_EQ(std::get<TextScreen>(screens[page].screen).memory, two_pages);
    EXPECT_TRUE(screens[page].notes.empty());
  }
  EXPECT_EQ(testing::error_kind(
                testing::every_screen(two_pages, SnapshotFormat::bin, testing::with_page(1))),
            SnapshotErrorKind::conflicting_option);
}

TEST(BinSnapshot, RefusesWhatNoDisplayHolds) {
  struct Case {
    const char* what;
    Bytes bytes;
    SnapshotOptions options;
    SnapshotErrorKind kind;
  };
  const Bytes screen = numbered_cells(80 * 25);
  const Case cases[] = {
      {"empty", {}, {}, SnapshotErrorKind::truncated},
      {"only an end mark", end_of_file, {}, SnapshotErrorKind::truncated},
      {"half a cell", joined({screen, Bytes{0x41}}), {}, SnapshotErrorKind::truncated},
      {"SAUCE of another data type",
       joined({screen, end_of_file, sauce(1, 40, 0)}),
       {},
       SnapshotErrorKind::malformed},
      {"SAUCE without its comments",
       joined({screen, end_of_file, sauce(binary_text, 40, 3)}),
       {},
       SnapshotErrorKind::malformed},
      {"40 columns asked, SAUCE says 80", joined({screen, end_of_file, sauce(binary_text, 40, 0)}),
       testing::with_columns(40), SnapshotErrorKind::conflicting_option},
      {"a graphics mode", screen, testing::with_mode(0x0D), SnapshotErrorKind::conflicting_option},
      {"a mode not printed", screen, testing::with_mode(0x0A),
       SnapshotErrorKind::conflicting_option},
      {"monochrome in 40 columns", screen, testing::with_columns(40, testing::with_mono()),
       SnapshotErrorKind::conflicting_option},
      {"monochrome with a colour mode", screen, testing::with_mode(0x03, testing::with_mono()),
       SnapshotErrorKind::conflicting_option},
      {"a page mode 3 lacks", numbered_cells(8 * 2048), testing::with_page(8),
       SnapshotErrorKind::conflicting_option},
      {"a page beyond the data", screen, testing::with_page(1),
       SnapshotErrorKind::conflicting_option},
      {"a page of rows of art", numbered_cells(80 * 50), testing::with_page(1),
       SnapshotErrorKind::conflicting_option},
      {"more rows than any art", numbered_cells(80 * 10001), {}, SnapshotErrorKind::oversized},
      {"a second monochrome page", numbered_cells(2048),
       testing::with_page(1, testing::with_mono()), SnapshotErrorKind::conflicting_option},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::error_kind(load_bin(c.bytes, c.options)), c.kind) << c.what;
  }
}

TEST(BinSnapshot, ErrorsSayWhatIsWrong) {
  const auto result = load_bin(numbered_cells(80 * 10001), {});
  EXPECT_NE(testing::error_reason(result).find("10001 rows"), std::string::npos)
      << testing::error_reason(result);
}

}  // namespace
}  // namespace huetrace::host
