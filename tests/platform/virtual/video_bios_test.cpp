// SPDX-License-Identifier: MIT
// The video BIOS: modes, pages, text cells, pixels and the teletype bell.
#include <gtest/gtest.h>

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

struct Program {};

struct ModeCase {
  std::uint8_t mode;
  std::uint8_t columns;
  std::uint16_t page_bytes;  // BIOS data word 0040:004C
  std::uint16_t crt_port;
};

class VideoModes : public testing::TestWithParam<ModeCase> {};

TEST_P(VideoModes, SetModeIsReportedByGetModeAndTheDataArea) {
  const ModeCase c = GetParam();
  Pc pc;
  pc.start_program<Program>("");
  set_video_mode(pc, c.mode);
  const VideoState state = get_video_mode(pc);
  EXPECT_EQ(state.mode, c.mode);
  EXPECT_EQ(state.columns, c.columns);
  EXPECT_EQ(state.page, 0);
  EXPECT_EQ(read_byte(pc, bios_data::video_mode), c.mode);
  EXPECT_EQ(read_word(pc, FarPtr{0x4C, 0x40}), c.page_bytes);
  EXPECT_EQ(read_word(pc, bios_data::crt_controller_port), c.crt_port);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, VideoModes,
    testing::Values(ModeCase{0x00, 40, 2048, 0x3D4}, ModeCase{0x01, 40, 2048, 0x3D4},
                    ModeCase{0x02, 80, 4096, 0x3D4}, ModeCase{0x03, 80, 4096, 0x3D4},
                    ModeCase{0x07, 80, 4096, 0x3B4}, ModeCase{0x04, 40, 0x4000, 0x3D4},
                    ModeCase{0x05, 40, 0x4000, 0x3D4}, ModeCase{0x06, 80, 0x4000, 0x3D4},
                    ModeCase{0x0D, 40, 0x2000, 0x3D4}, ModeCase{0x0E, 80, 0x4000, 0x3D4},
                    ModeCase{0x0F, 80, 0x8000, 0x3D4}, ModeCase{0x10, 80, 0x8000, 0x3D4}));

TEST(VideoBios, ModeWithoutAdapterSupportIsIgnored) {
  Pc pc;
  pc.start_program<Program>("");
  set_video_mode(pc, 0x0A);
  EXPECT_EQ(get_video_mode(pc).mode, 0x03);
  set_video_mode(pc, 0x11);
  EXPECT_EQ(get_video_mode(pc).mode, 0x03);
}

TEST(VideoBios, ModeSetClearsTextPagesUnlessBit7AsksToKeepThem) {
  Pc pc;
  pc.start_program<Program>("");
  const FarPtr page3_cell{3 * 4096 + 10, display::colour_text_segment};
  write_word(pc, page3_cell, 0x4E41);
  set_video_mode(pc, 0x83);
  EXPECT_EQ(read_word(pc, page3_cell), 0x4E41);
  EXPECT_EQ(get_video_mode(pc).mode, 0x83);  // reported with bit 7, as the EGA BIOS does
  set_video_mode(pc, 0x03);
  EXPECT_EQ(read_word(pc, page3_cell), 0x0720);
  EXPECT_EQ(get_video_mode(pc).mode, 0x03);
}

TEST(VideoBios, ActivePageIsReportedAndMovesThePageStart) {
  Pc pc;
  pc.start_program<Program>("");
  set_video_mode(pc, 0x01);
  Registers regs = call_registers(pc);
  regs.ax = 0x0502;
  interrupt(pc, 0x10, regs);
  EXPECT_EQ(get_video_mode(pc).page, 2);
  EXPECT_EQ(read_word(pc, FarPtr{0x4E, 0x40}), 2 * 2048);
}

struct PixelCase {
  std::uint8_t mode;
  std::uint8_t written;
  std::uint8_t read;  // the colour number the BIOS gives back
};

class Pixels : public testing::TestWithParam<PixelCase> {};

TEST_P(Pixels, WrittenColourReadsBackAsTheAdapterStoresIt) {
  const PixelCase c = GetParam();
  Pc pc;
  pc.start_program<Program>("");
  set_video_mode(pc, c.mode);
  write_pixel(pc, 0, 17, 9, c.written);
  EXPECT_EQ(read_pixel(pc, 0, 17, 9), c.read);
  EXPECT_EQ(read_pixel(pc, 0, 18, 9), 0);
  EXPECT_EQ(pc.pixel(0, 17, 9), c.read);
}

INSTANTIATE_TEST_SUITE_P(Modes, Pixels,
                         testing::Values(PixelCase{0x04, 0x02, 0x02}, PixelCase{0x05, 0x07, 0x03},
                                         PixelCase{0x06, 0x03, 0x01}, PixelCase{0x0D, 0x0C, 0x0C},
                                         PixelCase{0x0E, 0x0F, 0x0F}, PixelCase{0x0F, 0x07, 0x05},
                                         PixelCase{0x10, 0x09, 0x09}));

TEST(VideoBios, PixelWriteWithBit7ExclusiveOrsAndPagesAreSeparate) {
  Pc pc;
  pc.start_program<Program>("");
  set_video_mode(pc, 0x0D);
  pc.set_pixel(1, 5, 5, 0x06);
  write_pixel(pc, 1, 5, 5, 0x80 | 0x03);
  EXPECT_EQ(read_pixel(pc, 1, 5, 5), 0x05);
  EXPECT_EQ(read_pixel(pc, 0, 5, 5), 0x00);
  // Off the screen nothing is stored, and it reads as 0.
  write_pixel(pc, 0, 320, 0, 0x0F);
  EXPECT_EQ(read_pixel(pc, 0, 320, 0), 0);
  // The CGA BIOS has one page and takes no notice of BH.
  set_video_mode(pc, 0x04);
  write_pixel(pc, 3, 1, 1, 0x01);
  EXPECT_EQ(read_pixel(pc, 0, 1, 1), 0x01);
}

TEST(VideoBios, CursorAndShapeGoToTheDataArea) {
  Pc pc;
  pc.start_program<Program>("");
  set_cursor_position(pc, 1, 79, 24);
  set_cursor_shape(pc, 0x20, 0x07);
  EXPECT_EQ(read_word(pc, FarPtr{0x50 + 2, 0x40}), 0x184F);
  EXPECT_EQ(read_word(pc, bios_data::cursor_shape), 0x2007);
}

TEST(VideoBios, ScrollMovesTheWindowAndBlanksTheNewLines) {
  Pc pc;
  pc.start_program<Program>("");
  const auto cell = [](int column, int row) {
    return FarPtr{static_cast<std::uint16_t>((row * 80 + column) * 2),
                  display::colour_text_segment};
  };
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      write_word(pc, cell(column, row), static_cast<std::uint16_t>(0x0700 | ('A' + row)));
    }
  }
  scroll_window(pc, true, 2, 0x1E, TextWindow{5, 10, 9, 20});
  EXPECT_EQ(read_word(pc, cell(10, 5)), 0x0700 | 'H');  // row 7 moved up two
  EXPECT_EQ(read_word(pc, cell(20, 7)), 0x0700 | 'J');  // row 9
  EXPECT_EQ(read_word(pc, cell(15, 8)), 0x1E20);        // new lines blank in the attribute
  EXPECT_EQ(read_word(pc, cell(15, 9)), 0x1E20);
  EXPECT_EQ(read_word(pc, cell(9, 5)), 0x0700 | 'F');  // outside the window: unchanged
  EXPECT_EQ(read_word(pc, cell(15, 10)), 0x0700 | 'K');

  scroll_window(pc, false, 1, 0x07, TextWindow{0, 0, 2, 79});
  EXPECT_EQ(read_word(pc, cell(0, 0)), 0x0720);
  EXPECT_EQ(read_word(pc, cell(0, 1)), 0x0700 | 'A');
  EXPECT_EQ(read_word(pc, cell(0, 2)), 0x0700 | 'B');
  EXPECT_EQ(read_word(pc, cell(0, 3)), 0x0700 | 'D');

  scroll_window(pc, true, 0, 0x70, TextWindow{0, 0, 24, 79});
  EXPECT_EQ(read_word(pc, cell(79, 24)), 0x7020);
}

TEST(VideoBios, TeletypeBellRingsWithoutWriting) {
  Pc pc;
  pc.start_program<Program>("");
  int rings = 0;
  pc.on_bell([&rings] { ++rings; });
  teletype_output(pc, 0x07);
  EXPECT_EQ(rings, 1);
  EXPECT_EQ(read_word(pc, FarPtr{0, display::colour_text_segment}), 0x0720);
  teletype_output(pc, 'x');
  EXPECT_EQ(read_byte(pc, FarPtr{0, display::colour_text_segment}), 'x');
  EXPECT_EQ(read_word(pc, FarPtr{0x50, 0x40}), 0x0001);
  // Below the last row, where a hidden cursor is kept, the bell scrolls the screen up.
  set_cursor_position(pc, 0, 5, 25);
  teletype_output(pc, 0x07);
  EXPECT_EQ(rings, 2);
  EXPECT_EQ(read_word(pc, FarPtr{0x50, 0x40}), 0x1805);
  EXPECT_EQ(read_word(pc, FarPtr{0, display::colour_text_segment}), 0x0720);
}

TEST(VideoBios, TeletypeWrapsAndScrollsAtTheBottomRow) {
  Pc pc;
  pc.start_program<Program>("");
  const auto cell = [&pc](int column, int row) {
    return read_word(pc, FarPtr{static_cast<std::uint16_t>((row * 80 + column) * 2),
                                display::colour_text_segment});
  };
  write_word(pc, FarPtr{(24 * 80 + 79) * 2, display::colour_text_segment}, 0x4F20);
  write_word(pc, FarPtr{(24 * 80 + 0) * 2, display::colour_text_segment}, 0x1E20);
  set_cursor_position(pc, 0, 79, 24);
  teletype_output(pc, 'x');
  EXPECT_EQ(cell(79, 23), 0x4F00 | 'x');  // written in the cell's attribute, then scrolled up
  // The new line takes the attribute at the cursor, which has wrapped to column 0.
  EXPECT_EQ(cell(79, 24), 0x1E20);
  EXPECT_EQ(read_word(pc, FarPtr{0x50, 0x40}), 0x1800);
  teletype_output(pc, 'y');
  teletype_output(pc, 0x08);
  teletype_output(pc, 'z');
  teletype_output(pc, 0x0D);
  EXPECT_EQ(cell(0, 24) & 0xFF, 'z');
  EXPECT_EQ(read_word(pc, FarPtr{0x50, 0x40}), 0x1800);
}

TEST(VideoBios, GraphicsScrollMovesCharacterCellsOfPixels) {
  Pc pc;
  pc.start_program<Program>("");
  set_video_mode(pc, 0x04);
  pc.set_pixel(0, 3, 8 + 5, 2);  // in the cell of character row 1
  scroll_window(pc, true, 1, 0, TextWindow{0, 0, 24, 39});
  EXPECT_EQ(read_pixel(pc, 0, 3, 5), 2);
  EXPECT_EQ(read_pixel(pc, 0, 3, 13), 0);
  scroll_window(pc, true, 0, 1, TextWindow{0, 0, 0, 0});  // blank one cell in colour 1
  EXPECT_EQ(read_pixel(pc, 0, 7, 7), 1);
  EXPECT_EQ(read_pixel(pc, 0, 3, 5), 1);
  EXPECT_EQ(read_pixel(pc, 0, 8, 0), 0);
}

TEST(VideoBios, MonochromeMachineStartsInMode7) {
  MachineConfig mono;
  mono.monochrome = true;
  Pc pc(mono);
  pc.start_program<Program>("");
  EXPECT_TRUE(equipment::is_monochrome(equipment_list(pc)));
  EXPECT_EQ(get_video_mode(pc).mode, 0x07);
  Pc colour;
  colour.start_program<Program>("");
  EXPECT_FALSE(equipment::is_monochrome(equipment_list(colour)));
}

}  // namespace
}  // namespace huetrace
