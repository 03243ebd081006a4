// SPDX-License-Identifier: MIT
#include "pc/ht/dump/dump_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/pc/ht/dump/dump_machine.h"
#include "tests/pc/ht/dump/escp_stream.h"
#include "tests/pc/ht/dump/stream_bytes.h"

namespace huetrace {
namespace {

using namespace stream;

std::string as_text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// What follows the logo box: the mode line up to the line spacing.
std::string header_end(const Bytes& printed) {
  const std::size_t box_end = find(printed, bytes({0xBC, 0x0D, 0x0A}));
  const std::size_t spacing = find(printed, bytes({0x1B, '3'}));
  if (box_end == std::string::npos || spacing == std::string::npos)
    return {};
  return as_text(Bytes(printed.begin() + box_end + 3, printed.begin() + spacing));
}

TEST(DumpScreen, ModesWithoutGeometryPrintNothingAndChangeNothing) {
  for (std::uint8_t mode : {0x08, 0x0A, 0x0C, 0x8A, 0x11, 0x14, 0x91}) {
    DumpMachine machine;
    machine.set_mode(mode);
    machine.settings.magnify = 6;
    machine.settings.options = 0;
    EXPECT_TRUE(machine.dump().empty()) << int{mode};
    SettingsBlock untouched = builtin_block;
    untouched.magnify = 6;
    untouched.options = 0;
    EXPECT_EQ(settings_bytes(machine.settings), settings_bytes(untouched)) << int{mode};
  }
}

struct HeaderCase {
  const char* what;
  std::uint8_t mode;
  std::uint8_t magnify;
  std::uint8_t options;
  std::string expected;
};

TEST(DumpScreen, HeaderShowsModeSizeAndMagnification) {
  const std::string tail = "\r\n\a";
  const HeaderCase cases[] = {
      {"80x25 text", 0x03, 2, 0, " Screen mode = 03  080 x 025 Text\r" + tail},
      {"bit 7 of the mode is not shown", 0x83, 2, 0, " Screen mode = 03  080 x 025 Text\r" + tail},
      {"40x25 text", 0x01, 2, 0, " Screen mode = 01  040 x 025 Text\r" + tail},
      {"monochrome text", 0x07, 2, 0, " Screen mode = 07  080 x 025 Text\r" + tail},
      {"CGA at 2", 0x04, 2, 0,
       " Screen mode = 04  320 x 200 Graphics\r\n Magnification = x2\r\n" + tail},
      {"EGA 0x8D as 0x0D", 0x8D, 1, 0,
       " Screen mode = 13  320 x 200 Graphics\r\n Magnification = x1\r\n" + tail},
      {"mode 0x10 shows as 16", 0x10, 1, 0,
       " Screen mode = 16  640 x 350 Graphics\r\n Magnification = x1\r\n" + tail},
      {"6 on a narrow printer shows the reduced 4", 0x04, 6, 0,
       " Screen mode = 04  320 x 200 Graphics\r\n Magnification = x4\r\n" + tail},
      {"half density shows the unhalved value", 0x04, 4, option::half_density,
       " Screen mode = 04  320 x 200 Graphics\r\n Magnification = x4\r\n" + tail},
      {"landscape shows the screen's own size", 0x04, 1, option::landscape,
       " Screen mode = 04  320 x 200 Graphics\r\n Magnification = x1\r\n" + tail},
      {"a stored 5 is printed at 4", 0x0E, 5, option::wide_printer,
       " Screen mode = 14  640 x 200 Graphics\r\n Magnification = x4\r\n" + tail},
      // The VGA modes the host programs print.
      {"VGA 640x480", 0x12, 1, 0,
       " Screen mode = 18  640 x 480 Graphics\r\n Magnification = x1\r\n" + tail},
      {"VGA in 256 colours", 0x13, 2, 0,
       " Screen mode = 19  320 x 200 Graphics\r\n Magnification = x2\r\n" + tail},
  };
  for (const HeaderCase& row : cases) {
    DumpMachine machine;
    machine.set_mode(row.mode);
    machine.settings.magnify = row.magnify;
    machine.settings.options = row.options;
    const Bytes printed = machine.dump();
    EXPECT_EQ(Bytes(printed.begin(), printed.begin() + 10), printer_setup) << row.what;
    EXPECT_EQ(header_end(printed), row.expected) << row.what;
  }
}

TEST(DumpScreen, StreamOrderIsHeaderSpacingBodyClosing) {
  DumpMachine machine;
  machine.set_mode(0x04);
  const Bytes printed = machine.dump();
  const std::size_t setup = find(printed, printer_setup);
  const std::size_t label = find(printed, text("Graphics\r\n"));
  const std::size_t spacing = find(printed, graphics_spacing);
  const std::size_t credit = find(printed, bytes({0x0D, 0x1B, 'r', '0'}) + text("Printed using "));
  EXPECT_EQ(setup, 0u);
  EXPECT_LT(setup, label);
  EXPECT_LT(label, spacing);
  EXPECT_LT(spacing, credit);
  EXPECT_NE(credit, std::string::npos);
  EXPECT_TRUE(ends_with(printed, text(" from Quillon") + closing_tail));
}

TEST(DumpScreen, WithoutHeaderOnlyThePrinterSetUpOpensAndTheTailCloses) {
  for (std::uint8_t mode : {0x03, 0x04}) {
    DumpMachine machine;
    machine.set_mode(mode);
    machine.settings.options = option::no_header;
    const Bytes printed = machine.dump();
    const Bytes spacing = mode == 0x03 ? text_spacing : graphics_spacing;
    EXPECT_EQ(Bytes(printed.begin(), printed.begin() + 13), printer_setup + spacing) << int{mode};
    EXPECT_EQ(find(printed, text("Printed using")), std::string::npos) << int{mode};
    EXPECT_EQ(find(printed, text("Screen mode")), std::string::npos) << int{mode};
    EXPECT_TRUE(ends_with(printed, closing_tail)) << int{mode};
  }
}

// The host programs print several screens as one printout: the credit line after the last dump
// only, and nothing after the ones that more follow.
TEST(DumpScreen, ADumpInASeriesClosesOnlyTheLastTime) {
  const struct {
    const char* what;
    SeriesPlace place;
    bool no_header;
    bool credit, tail;
  } cases[] = {
      {"alone", SeriesPlace::alone, false, true, true},
      {"alone without the header", SeriesPlace::alone, true, false, true},
      {"first of several", SeriesPlace::more_follow, false, false, false},
      {"in the middle", SeriesPlace::more_follow, true, false, false},
      {"last", SeriesPlace::last, true, true, true},
  };
  for (const auto& c : cases) {
    DumpMachine machine;
    machine.set_mode(0x03);
    if (c.no_header)
      machine.settings.options = option::no_header;
    machine.engine().series.place = c.place;
    const Bytes printed = machine.dump();
    EXPECT_EQ(find(printed, text("Printed using")) != std::string::npos, c.credit) << c.what;
    EXPECT_EQ(ends_with(printed, closing_tail), c.tail) << c.what;
    EXPECT_EQ(find(printed, text("Screen mode")) != std::string::npos, !c.no_header) << c.what;
    if (!c.tail) {
      EXPECT_TRUE(ends_with(printed, cr + lf)) << c.what;
    }
  }
}

TEST(DumpScreen, CorrectionsStayInTheResidentSettings) {
  DumpMachine machine;
  machine.set_mode(0x06);  // 640 wide: 6 becomes 4, which is above the limit of 2
  machine.settings.magnify = 6;
  machine.settings.checksum = 0x5A;
  machine.dump();
  EXPECT_EQ(machine.settings.magnify, 4);
  EXPECT_TRUE(machine.settings.has(option::landscape));
  EXPECT_EQ(machine.settings.checksum, 0x5A);

  // Later dumps of a screen that would fit in portrait still print in landscape: 14 bands.
  machine.set_mode(0x04);
  machine.settings.magnify = 1;
  const Bytes body = body_of(machine.dump(), graphics_spacing);
  EXPECT_EQ(escp::print(escp::split(body), 24).line_feeds, 14);
  EXPECT_TRUE(machine.settings.has(option::landscape));
}

TEST(DumpScreen, TextDumpOnANarrowPrinterAtThreeSetsLandscapeButPrintsText) {
  DumpMachine machine;
  machine.set_mode(0x03);
  machine.settings.magnify = 3;
  const Bytes printed = machine.dump();
  EXPECT_NE(find(printed, text_spacing), std::string::npos);
  EXPECT_EQ(find(printed, graphics_spacing), std::string::npos);
  EXPECT_TRUE(machine.settings.has(option::landscape));
}

TEST(DumpScreen, APrinterBusyForAWhileGetsEveryByteOnce) {
  DumpMachine reference;
  reference.set_mode(0x03);
  const Bytes expected = reference.dump();

  DumpMachine machine;
  machine.set_mode(0x03);
  machine.refuse_offers(0, 200);
  EXPECT_EQ(machine.dump(), expected);
  EXPECT_FALSE(machine.engine().context.printer_gave_up);
}

TEST(DumpScreen, APrinterRefusingOneByteForThirtySecondsEndsTheDump) {
  DumpMachine machine;
  machine.set_mode(0x10);
  machine.refuse_every_offer(0);
  const double start = machine.seconds();
  machine.dump();
  const double waited = machine.seconds() - start;
  EXPECT_TRUE(machine.engine().context.printer_gave_up);
  EXPECT_TRUE(machine.printed().empty());
  EXPECT_GE(waited, 29.9);
  EXPECT_LT(waited, 32.0);
}

TEST(DumpScreen, ANewDumpStartsWithAPrinterThatHasNotGivenUp) {
  DumpMachine machine;
  machine.set_mode(0x03);
  machine.refuse_every_offer(0);
  machine.dump();
  ASSERT_TRUE(machine.engine().context.printer_gave_up);
  machine.refuse_offers(0, 0);
  const Bytes printed = machine.dump();
  EXPECT_FALSE(machine.engine().context.printer_gave_up);
  EXPECT_TRUE(ends_with(printed, closing_tail));
}

}  // namespace
}  // namespace huetrace
