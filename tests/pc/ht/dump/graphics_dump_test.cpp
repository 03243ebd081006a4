// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "pc/ht/dump/dump_screen.h"
#include "tests/pc/ht/dump/dump_machine.h"
#include "tests/pc/ht/dump/escp_stream.h"
#include "tests/pc/ht/dump/stream_bytes.h"

namespace huetrace {
namespace {

using namespace stream;
using Dots = std::set<std::pair<int, int>>;

// The commands of the graphics body, after its line spacing.
std::vector<escp::Command> body_commands(const Bytes& printed) {
  const Bytes body = body_of(printed, graphics_spacing);
  EXPECT_FALSE(body.empty());
  if (body.empty())
    return {};
  return escp::split(std::span(body).subspan(graphics_spacing.size()));
}

// A graphics body on paper: each LF moves one band of 24 dots.
escp::Page on_paper(const std::vector<escp::Command>& commands) {
  return escp::print(commands, 24);
}
escp::Page printed_page(const Bytes& printed) {
  return on_paper(body_commands(printed));
}

// Every screen pixel at (x, y) as an m by m block of dots at (x*m, y*m); `step` is the width of a
// column in 1/180 inch.
Dots blocks(std::initializer_list<std::pair<int, int>> pixels, int m, int step = 1) {
  Dots dots;
  for (auto [x, y] : pixels) {
    for (int dx = 0; dx < m; ++dx) {
      for (int dy = 0; dy < m; ++dy)
        dots.insert({(x * m + dx) * step, y * m + dy});
    }
  }
  return dots;
}

// Magnification 1, and the background (colour 0) left as paper: the default maps print it Black.
void plain_settings(DumpMachine& machine) {
  machine.settings.magnify = 1;
  machine.settings.cga_inks[0] = ink::white;
  machine.settings.ega_inks[0] = ink::white;
}

TEST(GraphicsDump, PixelsPrintInTheInksOfTheirColours) {
  DumpMachine machine;
  plain_settings(machine);
  machine.set_mode(0x04);
  machine.put_pixel(0, 0, 1);
  machine.put_pixel(319, 199, 2);
  machine.put_pixel(100, 23, 3);
  machine.put_pixel(100, 24, 3);
  const escp::Page page = printed_page(machine.dump());
  EXPECT_EQ(page.of_ink(ink::violet), blocks({{0, 0}}, 1));
  EXPECT_EQ(page.of_ink(ink::magenta), blocks({{319, 199}}, 1));
  EXPECT_EQ(page.of_ink(ink::black), Dots{});  // cga_inks[3] is White: not printed
  EXPECT_EQ(page.line_feeds, 9);
}

TEST(GraphicsDump, BandStreamOfOneColour) {
  DumpMachine machine;
  plain_settings(machine);
  machine.set_mode(0x04);
  machine.put_pixel(10, 2, 1);
  machine.put_pixel(12, 2, 1);
  const Bytes printed = machine.dump();
  // First band: ink of colour 1, a move over the 10 blank columns, three columns, CR, LF; the
  // other eight bands hold only colour 0, which is not printed.
  Bytes column = {0x20, 0, 0};
  Bytes expected = graphics_spacing + select_ink(ink::violet) + skip(10) + image(0x27, 3) + column +
                   Bytes(3, 0) + column + cr + lf;
  for (int band = 1; band < 9; ++band)
    expected += lf;
  EXPECT_EQ(body_of(printed, graphics_spacing), expected);
}

TEST(GraphicsDump, ColoursSharingAnInkArePrintedAsSeparatePasses) {
  DumpMachine machine;
  plain_settings(machine);
  machine.set_mode(0x04);
  machine.settings.cga_inks = {ink::white, ink::cyan, ink::cyan, ink::white};
  machine.put_pixel(5, 0, 1);
  machine.put_pixel(6, 0, 2);
  const std::vector<escp::Command> commands = body_commands(machine.dump());
  int cyan_selections = 0, images_before_first_lf = 0;
  bool first_band = true;
  for (const escp::Command& command : commands) {
    if (command.is('r') && command.args[0] == ink::cyan)
      ++cyan_selections;
    if (command.is('*') && first_band)
      ++images_before_first_lf;
    if (command.is_plain(0x0A))
      first_band = false;
  }
  EXPECT_EQ(cyan_selections, 2);
  EXPECT_EQ(images_before_first_lf, 2);
  EXPECT_EQ(on_paper(commands).of_ink(ink::cyan), blocks({{5, 0}, {6, 0}}, 1));
}

TEST(GraphicsDump, EgaColoursAboveSevenFoldOntoTheFirstEight) {
  DumpMachine machine;
  plain_settings(machine);
  machine.set_mode(0x0E);
  machine.put_pixel(20, 30, 9);
  machine.put_pixel(21, 30, 14);
  const escp::Page page = printed_page(machine.dump());
  EXPECT_EQ(page.of_ink(machine.settings.ega_inks[1]), blocks({{20, 30}}, 1));
  EXPECT_EQ(page.of_ink(machine.settings.ega_inks[6]), blocks({{21, 30}}, 1));
}

TEST(GraphicsDump, MonochromeEgaPrintsOnlyItsTwoColours) {
  DumpMachine machine;
  plain_settings(machine);
  machine.set_mode(0x0F);
  machine.settings.ega_inks = {ink::white, ink::green, ink::cyan, ink::cyan,
                               ink::cyan,  ink::cyan,  ink::cyan, ink::cyan};
  // The adapter keeps planes 0 and 2 in this mode: pixels read back as 0, 1, 4 or 5.
  machine.put_pixel(1, 1, 1);
  machine.put_pixel(2, 2, 4);
  machine.put_pixel(3, 340, 5);
  const escp::Page page = printed_page(machine.dump());
  EXPECT_EQ(page.of_ink(ink::green), blocks({{1, 1}}, 1));
  EXPECT_EQ(page.of_ink(ink::cyan), Dots{});
  EXPECT_EQ(page.line_feeds, 15);
}

TEST(GraphicsDump, AlwaysReadsDisplayPageZero) {
  DumpMachine machine;
  plain_settings(machine);
  machine.set_mode(0x0D, 1);
  machine.put_pixel(7, 7, 2, 0);
  machine.put_pixel(8, 8, 3, 1);
  const escp::Page page = printed_page(machine.dump());
  EXPECT_EQ(page.of_ink(machine.settings.ega_inks[2]), blocks({{7, 7}}, 1));
  EXPECT_EQ(page.of_ink(machine.settings.ega_inks[3]), Dots{});
}

TEST(GraphicsDump, ABandOfPaperOnlySendsItsLineFeed) {
  DumpMachine machine;
  plain_settings(machine);
  machine.set_mode(0x06);
  const std::vector<escp::Command> commands = body_commands(machine.dump());
  ASSERT_EQ(commands.size(), 9u);
  for (const escp::Command& command : commands)
    EXPECT_TRUE(command.is_plain(0x0A));
}

struct InvertCase {
  const char* what;
  std::uint8_t mode;
  std::uint8_t inverse;
  std::uint8_t colour;
  std::uint8_t ink_index;  // the map entry the colour prints in
};

TEST(GraphicsDump, BlackWhiteInversionTradesColourZeroWithTheInverse) {
  const InvertCase cases[] = {
      {"CGA colour 0 takes the inverse's ink", 0x04, 3, 0, 3},
      {"CGA inverse colour takes colour 0's ink", 0x04, 3, 3, 0},
      {"CGA other colours keep theirs", 0x04, 3, 1, 1},
      {"CGA inverse 2", 0x05, 2, 2, 0},
      {"CGA inverse 4 cannot be shown: nothing swaps", 0x04, 4, 0, 0},
      {"CGA inverse 7 cannot be shown: nothing swaps", 0x04, 7, 3, 3},
      {"EGA colour 0 takes the inverse's ink", 0x10, 7, 0, 7},
      {"EGA inverse colour takes colour 0's ink", 0x10, 7, 7, 0},
      {"EGA inverse 8 cannot be shown: nothing swaps", 0x10, 8, 0, 0},
  };
  for (const InvertCase& row : cases) {
    DumpMachine machine;
    plain_settings(machine);
    machine.set_mode(row.mode);
    machine.settings.options = option::bw_invert;
    machine.settings.cga_inverse = row.mode < 0x0D ? row.inverse : 3;
    machine.settings.ega_inverse = row.mode < 0x0D ? 7 : row.inverse;
    // Distinct inks per entry, none White, so each colour's ink names its entry.
    machine.settings.cga_inks = {ink::black, ink::magenta, ink::cyan, ink::violet};
    machine.settings.ega_inks = {ink::black,  ink::magenta, ink::cyan,  ink::violet,
                                 ink::yellow, ink::orange,  ink::green, ink::brown};
    // One pixel of `colour` on a background of another colour that is not 0 or the inverse.
    const std::uint8_t background = row.mode < 0x0D ? (row.colour == 1 ? 2 : 1) : 1;
    for (int x = 0; x < 50; ++x)
      machine.put_pixel(x, 0, background);
    machine.put_pixel(40, 0, row.colour);
    const std::uint8_t expected_ink = row.mode < 0x0D ? machine.settings.cga_inks[row.ink_index]
                                                      : machine.settings.ega_inks[row.ink_index];
    const escp::Page page = printed_page(machine.dump());
    EXPECT_TRUE(page.has(expected_ink, 40, 0)) << row.what;
  }
}

TEST(GraphicsDump, DefaultInversionLeavesTheBackgroundUnprintedAndColourThreeBlack) {
  DumpMachine machine;
  machine.settings.magnify = 1;
  machine.set_mode(0x04);
  machine.settings.options = option::bw_invert;
  machine.put_pixel(3, 3, 3);
  const escp::Page page = printed_page(machine.dump());
  EXPECT_EQ(page.of_ink(ink::black), blocks({{3, 3}}, 1));
  EXPECT_EQ(page.dots.size(), 1u);
}

TEST(GraphicsDump, InkCodesAboveWhiteAreNotPrinted) {
  DumpMachine machine;
  plain_settings(machine);
  machine.set_mode(0x04);
  machine.settings.cga_inks = {ink::white, 9, 0x7F, ink::green};
  machine.put_pixel(0, 0, 1);
  machine.put_pixel(1, 0, 2);
  machine.put_pixel(2, 0, 3);
  const std::vector<escp::Command> commands = body_commands(machine.dump());
  const escp::Page page = on_paper(commands);
  EXPECT_EQ(page.dots, (std::set<std::tuple<int, int, int>>{{ink::green, 2, 0}}));
  for (const escp::Command& command : commands) {
    if (command.is('r')) {
      EXPECT_EQ(command.args[0], ink::green);
    }
  }
}

struct MagnifiedCase {
  const char* what;
  std::uint8_t mode;
  std::uint8_t magnify;
  std::uint8_t options;
  int magnification;  // as printed
  int line_feeds;     // one per strip
};

TEST(GraphicsDump, MagnifiedPixelsBecomeBlocksOfDots) {
  const MagnifiedCase cases[] = {
      {"320x200 at 2: 9 bands of 2 strips", 0x04, 2, 0, 2, 18},
      {"320x200 at 3: strips of 8 rows", 0x04, 3, 0, 3, 27},
      {"320x200 at 4", 0x05, 4, 0, 4, 36},
      {"320x200 at 6 on a wide printer", 0x0D, 6, option::wide_printer, 6, 54},
      {"640x350 at 3 on a wide printer", 0x10, 3, option::wide_printer, 3, 45},
      {"640x200 at 2", 0x06, 2, 0, 2, 18},
  };
  for (const MagnifiedCase& row : cases) {
    DumpMachine machine;
    plain_settings(machine);
    machine.set_mode(row.mode);
    machine.settings.magnify = row.magnify;
    machine.settings.options = row.options;
    const int last_row = (row.mode >= 0x0F ? 350 : 200) - 1;
    // Pixels at band and strip edges: rows 0, 7, 8, 11, 12, 23, 24 and the last row.
    machine.put_pixel(0, 0, 1);
    machine.put_pixel(5, 7, 1);
    machine.put_pixel(6, 8, 1);
    machine.put_pixel(7, 11, 1);
    machine.put_pixel(8, 12, 1);
    machine.put_pixel(9, 23, 1);
    machine.put_pixel(10, 24, 1);
    machine.put_pixel(11, last_row, 1);
    const std::uint8_t ink1 =
        row.mode >= 0x0D ? machine.settings.ega_inks[1] : machine.settings.cga_inks[1];
    const escp::Page page = printed_page(machine.dump());
    EXPECT_EQ(page.of_ink(ink1),
              blocks({{0, 0}, {5, 7}, {6, 8}, {7, 11}, {8, 12}, {9, 23}, {10, 24}, {11, last_row}},
                     row.magnification))
        << row.what;
    EXPECT_EQ(page.line_feeds, row.line_feeds) << row.what;
    EXPECT_FALSE(machine.settings.has(option::landscape)) << row.what;
  }
}

TEST(GraphicsDump, LastBandAtMagnificationTwoPrintsInItsFirstStripOnly) {
  DumpMachine machine;
  plain_settings(machine);
  machine.set_mode(0x04);
  machine.settings.magnify = 2;
  for (int y = 192; y < 200; ++y)
    machine.put_pixel(0, y, 1);
  const std::vector<escp::Command> commands = body_commands(machine.dump());
  // 8 bands of paper only (2 LFs each), then one strip with a line, then a strip of one LF.
  ASSERT_GE(commands.size(), 18u);
  for (int i = 0; i < 16; ++i)
    EXPECT_TRUE(commands[i].is_plain(0x0A)) << i;
  EXPECT_TRUE(commands[commands.size() - 1].is_plain(0x0A));
  EXPECT_TRUE(commands[commands.size() - 2].is_plain(0x0A));
  EXPECT_TRUE(commands[commands.size() - 3].is_plain(0x0D));
  EXPECT_TRUE(commands[commands.size() - 4].is('*'));
}

TEST(GraphicsDump, HalfDensityHalvesTheMagnificationAndWidensTheColumns) {
  DumpMachine machine;
  plain_settings(machine);
  machine.set_mode(0x04);
  machine.settings.magnify = 4;
  machine.settings.options = option::half_density;
  machine.put_pixel(30, 5, 1);
  const std::vector<escp::Command> commands = body_commands(machine.dump());
  const escp::Page page = on_paper(commands);
  EXPECT_EQ(page.of_ink(ink::violet), blocks({{30, 5}}, 2, 2));
  EXPECT_EQ(page.line_feeds, 18);
  for (const escp::Command& command : commands) {
    if (command.is('*')) {
      EXPECT_EQ(command.args[0], 0x26);
    }
  }
}

struct LandscapeCase {
  const char* what;
  std::uint8_t mode;
  std::uint8_t magnify;
  int screen_width, screen_height;
  int magnification;
  int line_feeds;
};

TEST(GraphicsDump, LandscapeTurnsTheScreenAQuarterClockwise) {
  const LandscapeCase cases[] = {
      {"320x200 at 1: 14 bands", 0x04, 1, 320, 200, 1, 14},
      {"320x200 at 2: 14 bands of 2 strips", 0x04, 2, 320, 200, 2, 28},
      {"640x350 at 4: 27 bands of 4 strips", 0x10, 4, 640, 350, 4, 108},
  };
  for (const LandscapeCase& row : cases) {
    DumpMachine machine;
    plain_settings(machine);
    machine.set_mode(row.mode);
    machine.settings.magnify = row.magnify;
    machine.settings.options = option::landscape;
    const int right = row.screen_width - 1, bottom = row.screen_height - 1;
    machine.put_pixel(0, bottom, 1);  // bottom left: print column 0, print row 0
    machine.put_pixel(0, 0, 2);       // top left: the right end of print row 0
    machine.put_pixel(right, 0, 3);   // top right: the last print row, right end
    machine.put_pixel(100, 50, 4);
    const escp::Page page = printed_page(machine.dump());
    const std::span<const InkCode> inks = row.mode >= 0x0D
                                              ? std::span<const InkCode>(machine.settings.ega_inks)
                                              : std::span<const InkCode>(machine.settings.cga_inks);
    // Screen (x, y) prints at print column (height - 1 - y), print row x.
    EXPECT_EQ(page.of_ink(inks[1]), blocks({{0, 0}}, row.magnification)) << row.what;
    EXPECT_EQ(page.of_ink(inks[2]), blocks({{bottom, 0}}, row.magnification)) << row.what;
    if (row.mode >= 0x0D) {
      EXPECT_EQ(page.of_ink(inks[3]), blocks({{bottom, right}}, row.magnification)) << row.what;
      EXPECT_EQ(page.of_ink(inks[4]), blocks({{bottom - 50, 100}}, row.magnification)) << row.what;
    }
    EXPECT_EQ(page.line_feeds, row.line_feeds) << row.what;
  }
}

}  // namespace
}  // namespace huetrace
