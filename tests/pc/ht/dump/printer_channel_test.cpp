// SPDX-License-Identifier: MIT
#include "pc/ht/dump/private/printer_channel.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/pc/ht/dump/dump_machine.h"
#include "tests/pc/ht/dump/stream_bytes.h"

namespace huetrace {
namespace {

using namespace stream;

// A line of `total` blank 24-dot columns with dots set as (column, byte within the column).
Bytes line_with_dots(int total, std::initializer_list<std::pair<int, int>> dots) {
  Bytes line(3 * total, 0);
  for (auto [column, byte] : dots)
    line[3 * column + byte] = 0x81;
  return line;
}

Bytes columns_of(const Bytes& line, int first, int count) {
  return Bytes(line.begin() + 3 * first, line.begin() + 3 * (first + count));
}

struct ImageLineCase {
  const char* what;
  int total;
  std::initializer_list<std::pair<int, int>> dots;
  bool half_density;
  int skip;   // leading columns replaced by a head move (0: none)
  int count;  // columns sent
};

TEST(SendImageLine, SkipsLeadingAndTrimsTrailingBlankColumns) {
  const ImageLineCase cases[] = {
      {"first dot in column 3 starts at the margin", 10, {{3, 0}}, false, 0, 4},
      {"first dot in column 4 is reached by a move", 10, {{4, 0}, {6, 2}}, false, 4, 3},
      {"a dot in the middle byte counts", 10, {{5, 1}}, false, 5, 2},
      {"dots in the first and last columns", 640, {{0, 0}, {639, 2}}, false, 0, 640},
      {"trailing blanks go, inner blanks stay", 20, {{0, 0}, {2, 0}}, false, 0, 3},
      {"a lone dot at the margin still sends two columns", 20, {{0, 0}}, false, 0, 2},
      {"a blank line sends its last two columns", 10, {}, false, 8, 2},
      {"a dot in the last column", 10, {{9, 2}}, false, 8, 2},
      {"half density doubles the move", 20, {{10, 0}}, true, 10, 2},
  };
  for (const ImageLineCase& row : cases) {
    DumpMachine machine;
    if (row.half_density)
      machine.settings.options = option::half_density;
    Dump dump = machine.channel();
    const Bytes line = line_with_dots(row.total, row.dots);
    send_image_line(dump, Strip{line});

    Bytes expected;
    if (row.skip != 0)
      expected += skip(row.half_density ? 2 * row.skip : row.skip);
    expected += image(row.half_density ? 0x26 : 0x27, row.count);
    expected += columns_of(line, row.skip, row.count);
    EXPECT_EQ(machine.printed(), expected) << row.what;
  }
}

TEST(SendImageLine, HalfDensityTenBlankColumns) {
  DumpMachine machine;
  machine.settings.options = option::half_density;
  Dump dump = machine.channel();
  send_image_line(dump, Strip{line_with_dots(40, {{10, 0}, {20, 0}})});
  const Bytes printed = machine.printed();
  ASSERT_GE(printed.size(), 10u);
  EXPECT_EQ(Bytes(printed.begin(), printed.begin() + 10),
            bytes({0x0D, 0x1B, 0x5C, 0x14, 0x00, 0x1B, 0x2A, 0x26, 11, 0}));
}

TEST(SendImageLine, DataBytesAreSentWhateverTheirValue) {
  DumpMachine machine;
  Dump dump = machine.channel();
  const Bytes line = {0x7F, 0x1B, 0x0A, 0x7F, 0x7F, 0x7F};
  send_image_line(dump, Strip{line});
  EXPECT_EQ(machine.printed(), image(0x27, 2) + line);
}

TEST(SendString, StopsAtTheFirstMark) {
  DumpMachine machine;
  Dump dump = machine.channel();
  const Bytes entry = {'A', 0x1B, 'B', 0x7F, 'C', 0x7F};
  send_string(dump, entry);
  send_bytes(dump, entry);
  EXPECT_EQ(machine.printed(), bytes({'A', 0x1B, 'B', 'A', 0x1B, 'B', 0x7F, 'C', 0x7F}));
}

TEST(SendInk, SelectsTheInkAndMakesItCurrent) {
  DumpMachine machine;
  Dump dump = machine.channel();
  send_ink(dump, 7);
  send_ink(dump, 8);
  EXPECT_EQ(machine.printed(), select_ink(7) + select_ink(8));
  EXPECT_EQ(machine.engine().current_ink(), 8);
}

TEST(SendByte, GoesToThePortTheSettingsName) {
  DumpMachine machine;
  machine.settings.lpt_port = 2;
  Dump dump = machine.channel();
  send_bytes(dump, bytes({1, 2, 3}));
  EXPECT_EQ(machine.printed(2), bytes({1, 2, 3}));
  EXPECT_TRUE(machine.printed(0).empty());
  EXPECT_TRUE(machine.printed(1).empty());
}

TEST(SendByte, ReadsThePortAtEveryByte) {
  DumpMachine machine;
  Dump dump = machine.channel();
  send_byte(dump, 'a');
  machine.settings.lpt_port = 1;  // as a put_settings between two bytes would
  send_byte(dump, 'b');
  EXPECT_EQ(machine.printed(0), bytes({'a'}));
  EXPECT_EQ(machine.printed(1), bytes({'b'}));
}

TEST(SendByte, OffersARefusedByteAgainUntilTaken) {
  DumpMachine machine;
  Dump dump = machine.channel();
  send_byte(dump, 'x');
  machine.refuse_offers(0, 40);
  send_bytes(dump, bytes({'y', 'z'}));
  machine.refuse_offers(0, 3);
  send_byte(dump, 'w');
  EXPECT_EQ(machine.printed(), bytes({'x', 'y', 'z', 'w'}));
  EXPECT_FALSE(machine.engine().context.printer_gave_up);
}

}  // namespace
}  // namespace huetrace
