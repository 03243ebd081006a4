// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "tests/host/snapshot/snapshot_test_files.h"

namespace huetrace::host {
namespace {

using testing::Bytes;
using testing::joined;
using testing::numbered_cells;

Bytes vcsa_file(std::uint8_t columns, std::uint8_t lines, const Bytes& cells) {
  return joined({Bytes{lines, columns, 3, 4}, cells});
}

// The cell at (column, row) of a memory image of rows `columns` wide.
std::pair<std::uint8_t, std::uint8_t> cell_at(const Bytes& memory, std::size_t column,
                                              std::size_t row, std::size_t columns = 80) {
  const std::size_t at = 2 * (row * columns + column);
  return {memory[at], memory[at + 1]};
}

TEST(VcsaSnapshot, An80x25ConsoleIsTheScreen) {
  const Bytes cells = numbered_cells(80 * 25);
  const auto result = load_vcsa(vcsa_file(80, 25, cells), {});
  EXPECT_EQ(testing::loaded(result).mode, 0x03);
  EXPECT_EQ(testing::text_memory(result), cells);
  EXPECT_TRUE(testing::loaded(result).notes.empty());
}

// A console of another size is a screen of its size, at least 80x25 and at most as wide as the
// wide carriage prints in condensed type, its cells top left.
TEST(VcsaSnapshot, AnotherSizeIsAScreenOfItsSizeWithANoteWhenCropped) {
  struct Case {
    std::uint8_t columns, lines;
    std::size_t screen_columns, screen_rows;
    std::vector<std::string> notes;
  };
  const Case cases[] = {{132, 43, 132, 43, {}},
                        {60, 10, 80, 25, {}},
                        {100, 20, 100, 25, {}},
                        {240, 30, 233, 30, {"240 columns wide; its first 233"}}};
  for (const Case& c : cases) {
    const Bytes cells = numbered_cells(std::size_t{c.columns} * c.lines);
    const auto result = load_vcsa(vcsa_file(c.columns, c.lines, cells), {});
    const Bytes& memory = testing::text_memory(result);
    ASSERT_EQ(memory.size(), 2u * c.screen_columns * c.screen_rows);
    for (std::size_t row = 0; row < c.screen_rows; ++row) {
      for (std::size_t column = 0; column < c.screen_columns; ++column) {
        const bool inside = row < c.lines && column < c.columns;
        const std::size_t from = 2 * (row * c.columns + column);
        const auto expected = inside ? std::pair(cells[from], cells[from + 1])
                                     : std::pair<std::uint8_t, std::uint8_t>(' ', 0x07);
        ASSERT_EQ(cell_at(memory, column, row, c.screen_columns), expected)
            << int{c.columns} << "x" << int{c.lines} << " at " << column << "," << row;
      }
    }
    const auto& notes = testing::loaded(result).notes;
    ASSERT_EQ(notes.size(), c.notes.size()) << int{c.columns} << "x" << int{c.lines};
    for (std::size_t note = 0; note < notes.size(); ++note)
      EXPECT_NE(notes[note].find(c.notes[note]), std::string::npos) << notes[note];
  }
}

TEST(VcsaSnapshot, RefusesBrokenFiles) {
  struct Case {
    const char* what;
    Bytes bytes;
    SnapshotErrorKind kind;
  };
  const Bytes cells = numbered_cells(80 * 25);
  const Case cases[] = {
      {"empty", {}, SnapshotErrorKind::truncated},
      {"half a header", Bytes{25, 80, 0}, SnapshotErrorKind::truncated},
      {"no lines", vcsa_file(80, 0, {}), SnapshotErrorKind::malformed},
      {"no columns", vcsa_file(0, 25, {}), SnapshotErrorKind::malformed},
      {"cells cut short", vcsa_file(80, 25, Bytes(cells.begin(), cells.end() - 2)),
       SnapshotErrorKind::truncated},
      {"bytes after the cells", joined({vcsa_file(80, 25, cells), Bytes{0}}),
       SnapshotErrorKind::oversized},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::error_kind(load_vcsa(c.bytes, {})), c.kind) << c.what;
  }
}

}  // namespace
}  // namespace huetrace::host
