// SPDX-License-Identifier: MIT
#include "host/snapshot/snapshot_print.h"

#include <gtest/gtest.h>

#include "host/snapshot/snapshot_display.h"
#include "tests/host/snapshot/dump_stream_rules.h"
#include "tests/pc/ht/dump/dump_machine.h"

namespace huetrace::host {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::contains;
using testing::mode_line;

ScreenSnapshot text_snapshot(std::uint8_t mode, std::uint8_t page, std::size_t pages) {
  Bytes memory(pages * 4096, 0);
  for (std::size_t page_start = 0; page_start < memory.size(); page_start += 4096) {
    for (std::size_t cell = 0; cell < 80 * 25; ++cell) {
      memory[page_start + 2 * cell] = static_cast<std::uint8_t>('A' + page_start / 4096);
      memory[page_start + 2 * cell + 1] = 0x07;
    }
  }
  return ScreenSnapshot{mode, page, TextScreen{memory}, {}};
}

TEST(ShowSnapshot, TextGoesToDisplayMemoryFromItsFirstByteAndItsPageIsActive) {
  struct Case {
    ScreenSnapshot snapshot;
    std::uint16_t segment;
  };
  const Case cases[] = {{text_snapshot(0x83, 2, 4), 0xB800}, {text_snapshot(0x07, 0, 1), 0xB000}};
  for (const Case& c : cases) {
    Pc pc;
    show_snapshot(pc, c.snapshot);
    const auto& memory = std::get<TextScreen>(c.snapshot.screen).memory;
    for (std::size_t offset = 0; offset < memory.size(); offset += 997) {
      ASSERT_EQ(read_byte(pc, FarPtr{static_cast<std::uint16_t>(offset), c.segment}),
                memory[offset]);
    }
    Registers video_state;
    video_state.ax = 0x0F00;  // int 10h AH=0Fh: what the dump engine asks first
    pc.interrupt(0x10, video_state);
    EXPECT_EQ(video_state.al(), c.snapshot.mode);
    EXPECT_EQ(video_state.bh(), c.snapshot.page);
  }
}

TEST(ShowSnapshot, PixelsGoToPageZero) {
  GraphicsScreen screen{640, 350, Bytes(640 * 350)};
  for (std::size_t i = 0; i < screen.pixels.size(); ++i)
    screen.pixels[i] = static_cast<std::uint8_t>(i % 16);
  Pc pc;
  show_snapshot(pc, ScreenSnapshot{0x10, 0, screen, {}});
  for (std::uint16_t y = 0; y < 350; y += 7) {
    for (std::uint16_t x = 0; x < 640; x += 13) {
      ASSERT_EQ(pc.pixel(0, x, y), screen.pixels[std::size_t{y} * 640 + x]);
    }
  }
}

TEST(PrintSnapshot, TheDumpGoesToThePortOfTheSettingsAndItsCorrectionsComeBack) {
  SettingsBlock settings = builtin_block;
  settings.lpt_port = 2;
  settings.magnify = 6;  // on a narrow printer: 4, and 640 wide needs landscape
  RecordingPrinter printer;
  const GraphicsScreen screen{640, 200, Bytes(640 * 200, 1)};
  const auto printed = print_snapshot(ScreenSnapshot{0x0E, 0, screen, {}}, settings, printer,
                                      ClockKind::virtual_time);
  EXPECT_FALSE(printed.printer_gave_up);
  EXPECT_EQ(printed.settings.magnify, 4);
  EXPECT_TRUE(printed.settings.has(option::landscape));
  EXPECT_TRUE(contains(printer.bytes, mode_line(14, 640, 200)));
  EXPECT_TRUE(testing::ends_with_reset(printer.bytes));
}

TEST(PrintSnapshot, TheActivePageIsPrinted) {
  RecordingPrinter printer;
  print_snapshot(text_snapshot(0x03, 1, 2), builtin_block, printer, ClockKind::virtual_time);
  EXPECT_TRUE(contains(printer.bytes, mode_line(3, 80, 25)));
  EXPECT_TRUE(contains(printer.bytes, std::string(80, 'B')));  // page 1's cells
  EXPECT_FALSE(contains(printer.bytes, std::string(80, 'A')));
}

}  // namespace
}  // namespace huetrace::host
