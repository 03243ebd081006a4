// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "tests/host/snapshot/snapshot_test_files.h"

namespace huetrace::host {
namespace {

using testing::Bytes;
using testing::joined;
using testing::numbered_cells;

constexpr std::uint8_t palette_flag = 0x01, font_flag = 0x02, compressed_flag = 0x04,
                       font_512_flag = 0x10;

Bytes xbin_header(std::uint16_t width, std::uint16_t height, std::uint8_t font_height,
                  std::uint8_t flags) {
  return {'X',
          'B',
          'I',
          'N',
          0x1A,
          static_cast<std::uint8_t>(width),
          static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(height),
          static_cast<std::uint8_t>(height >> 8),
          font_height,
          flags};
}

// A compressed run: kind in the top two bits, length less one below.
std::uint8_t run(unsigned kind, unsigned length) {
  return static_cast<std::uint8_t>(kind << 6 | (length - 1));
}

TEST(XbinSnapshot, PlainCellsFollowPaletteAndFont) {
  const Bytes cells = numbered_cells(80 * 30);
  const auto result =
      load_xbin(joined({xbin_header(80, 30, 8, palette_flag | font_flag | font_512_flag),
                        Bytes(48, 0x3F), Bytes(512 * 8, 0xAA), cells}),
                {});
  EXPECT_EQ(testing::loaded(result).mode, 0x03);
  EXPECT_EQ(testing::text_memory(result), Bytes(cells.begin(), cells.begin() + 2 * 80 * 25));
}

TEST(XbinSnapshot, CompressedRunsOfEveryKindExpand) {
  // 40 columns, 2 rows: the runs cross the row end, as compressors may write them.
  const Bytes runs{
      run(0, 2),  'a',  0x1E, 'b',  0x2F,       // two plain cells
      run(1, 3),  'c',  0x01, 0x02, 0x03,       // 'c' three times, three attributes
      run(2, 4),  0x4E, 'd',  'e',  'f',  'g',  // attribute 4E, four characters
      run(3, 64), ' ',  0x07,                   // 64 blank cells
      run(3, 7),  0xDB, 0x0C,                   // seven full blocks
  };
  Bytes expected = {'a',  0x1E, 'b',  0x2F, 'c',  0x01, 'c',  0x02, 'c',
                    0x03, 'd',  0x4E, 'e',  0x4E, 'f',  0x4E, 'g',  0x4E};
  for (int i = 0; i < 64; ++i)
    expected.insert(expected.end(), {' ', 0x07});
  for (int i = 0; i < 7; ++i)
    expected.insert(expected.end(), {0xDB, 0x0C});
  ASSERT_EQ(expected.size(), 2u * 40 * 2);
  for (int i = 0; i < 40 * 23; ++i)  // the rest of the screen
    expected.insert(expected.end(), {' ', 0x07});

  const auto result = load_xbin(joined({xbin_header(40, 2, 16, compressed_flag), runs}), {});
  EXPECT_EQ(testing::loaded(result).mode, 0x01);
  EXPECT_EQ(testing::text_memory(result), expected);
}

TEST(XbinSnapshot, RefusesBrokenFiles) {
  struct Case {
    const char* what;
    Bytes bytes;
    SnapshotErrorKind kind;
  };
  const Bytes screen = numbered_cells(80 * 25);
  const Bytes header = xbin_header(80, 25, 16, 0);
  const Case cases[] = {
      {"empty", {}, SnapshotErrorKind::truncated},
      {"half a header", Bytes(header.begin(), header.begin() + 7), SnapshotErrorKind::truncated},
      {"another format", joined({testing::text_bytes("XBIM\x1A"), Bytes(6, 0), screen}),
       SnapshotErrorKind::malformed},
      {"no rows", xbin_header(80, 0, 16, 0), SnapshotErrorKind::malformed},
      {"more rows than any art", xbin_header(80, 10001, 16, 0), SnapshotErrorKind::oversized},
      {"more compressed cells than the runs could hold",
       joined({xbin_header(0xFFFF, 10000, 16, compressed_flag), Bytes{run(3, 64), ' ', 7}}),
       SnapshotErrorKind::truncated},
      {"palette cut short", joined({xbin_header(80, 25, 16, palette_flag), Bytes(20, 0)}),
       SnapshotErrorKind::truncated},
      {"font of no lines", joined({xbin_header(80, 25, 0, font_flag), screen}),
       SnapshotErrorKind::malformed},
      {"font cut short", joined({xbin_header(80, 25, 16, font_flag), Bytes(100, 0)}),
       SnapshotErrorKind::truncated},
      {"cells cut short",
       joined({xbin_header(80, 25, 16, 0), Bytes(screen.begin(), screen.end() - 1)}),
       SnapshotErrorKind::truncated},
      {"run past the last cell",
       joined({xbin_header(40, 1, 16, compressed_flag), Bytes{run(3, 41), ' ', 7}}),
       SnapshotErrorKind::malformed},
      {"runs end early",
       joined({xbin_header(40, 1, 16, compressed_flag), Bytes{run(3, 39), ' ', 7}}),
       SnapshotErrorKind::truncated},
      {"run cut inside",
       joined({xbin_header(40, 1, 16, compressed_flag), Bytes{run(0, 2), 'a', 7, 'b'}}),
       SnapshotErrorKind::truncated},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::error_kind(load_xbin(c.bytes, {})), c.kind) << c.what;
  }
}

}  // namespace
}  // namespace huetrace::host
