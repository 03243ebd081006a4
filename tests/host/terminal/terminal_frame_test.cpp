// SPDX-License-Identifier: MIT
#include "host/terminal/terminal_frame.h"

#include <gtest/gtest.h>

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace::host {
namespace {

struct NoProgramState {
  std::uint8_t unused = 0;
};

MachineConfig machine(bool monochrome) {
  MachineConfig config;
  config.monochrome = monochrome;
  return config;
}

TEST(TextFrame, MirrorsTheCellsTheAdapterShows) {
  for (const bool monochrome : {false, true}) {
    Pc pc(machine(monochrome));
    pc.start_program<NoProgramState>("");
    const std::uint16_t segment = monochrome ? 0xB000 : 0xB800;
    pc.memory().write_byte(FarPtr{0, segment}, 'A');
    pc.memory().write_byte(FarPtr{1, segment}, 0x1E);
    pc.memory().write_byte(FarPtr{(24 * 80 + 79) * 2, segment}, 0xDB);
    pc.memory().write_byte(FarPtr{(24 * 80 + 79) * 2 + 1, segment}, 0x8C);
    const TextFrame frame = capture_text_frame(pc);
    EXPECT_EQ(frame.character(0, 0), 'A');
    EXPECT_EQ(frame.attribute(0, 0), 0x1E);
    EXPECT_EQ(frame.character(79, 24), 0xDB);
    EXPECT_EQ(frame.attribute(79, 24), 0x8C);
    EXPECT_EQ(frame.character(1, 0), ' ');  // as the mode set left it
    EXPECT_EQ(frame.attribute(1, 0), 0x07);
  }
}

// Rows are read a row at a time: a 40-column row is 80 bytes on, and a page that runs past the
// end of the segment goes on at its start, as the adapter's addresses do.
TEST(TextFrame, RowsFollowTheModesWidthAndWrapAtTheSegmentsEnd) {
  Pc pc(machine(false));
  pc.start_program<NoProgramState>("");
  set_video_mode(pc, 0x01);
  pc.memory().write_byte(FarPtr{40 * 2, 0xB800}, 'r');
  pc.memory().write_byte(FarPtr{39 * 2, 0xB800}, 'e');
  TextFrame frame = capture_text_frame(pc);
  EXPECT_EQ(frame.character(0, 1), 'r');
  EXPECT_EQ(frame.character(39, 0), 'e');
  EXPECT_EQ(frame.character(40, 0), 0);  // beyond the mode's columns

  set_video_mode(pc, 0x03);
  pc.memory().write_word(bios_data::video_page_start, 0xFFF8);
  pc.memory().write_byte(FarPtr{0xFFFE, 0xB800}, 'z');
  pc.memory().write_byte(FarPtr{0xFFFF, 0xB800}, 0x4E);
  pc.memory().write_byte(FarPtr{0x0000, 0xB800}, 'a');
  pc.memory().write_byte(FarPtr{0x0098, 0xB800}, 'n');  // row 1: 0xFFF8 + 160, wrapped
  frame = capture_text_frame(pc);
  EXPECT_EQ(frame.character(3, 0), 'z');
  EXPECT_EQ(frame.attribute(3, 0), 0x4E);
  EXPECT_EQ(frame.character(4, 0), 'a');
  EXPECT_EQ(frame.character(0, 1), 'n');
}

TEST(TextFrame, AMonochromeAdapterShowsItsOwnMemoryInAColourMode) {
  Pc pc(machine(true));
  pc.start_program<NoProgramState>("");
  set_video_mode(pc, 0x03);
  pc.memory().write_byte(FarPtr{0, 0xB000}, 'm');
  pc.memory().write_byte(FarPtr{0, 0xB800}, 'c');
  EXPECT_EQ(capture_text_frame(pc).character(0, 0), 'm');
}

TEST(TextFrame, ShowsTheCursorWhereTheBiosHasItWithItsShape) {
  Pc pc(machine(false));
  pc.start_program<NoProgramState>("");
  set_cursor_position(pc, 0, 12, 7);
  set_cursor_shape(pc, 0, 7);
  TextFrame frame = capture_text_frame(pc);
  EXPECT_TRUE(frame.cursor_visible);
  EXPECT_EQ(frame.cursor_column, 12);
  EXPECT_EQ(frame.cursor_row, 7);
  EXPECT_EQ(frame.cursor_shape, CursorShape::block);

  set_cursor_position(pc, 0, 0, 25);  // below the screen: the writer's way to hide it
  EXPECT_FALSE(capture_text_frame(pc).cursor_visible);

  set_cursor_position(pc, 0, 3, 3);
  set_cursor_shape(pc, 0x20, 7);  // the start line's switch-off bit: the BIOS's own way
  EXPECT_FALSE(capture_text_frame(pc).cursor_visible);
}

TEST(TextFrame, AGraphicsModeShowsBlankWithoutACursor) {
  Pc pc(machine(false));
  pc.start_program<NoProgramState>("");
  set_video_mode(pc, 0x04);
  pc.memory().write_byte(FarPtr{0, 0xB800}, 0x55);
  const TextFrame frame = capture_text_frame(pc);
  EXPECT_EQ(frame, TextFrame{});
  EXPECT_FALSE(frame.cursor_visible);
}

TEST(TextFrame, CursorShapesByTheShareOfTheCellTheyCover) {
  struct Case {
    std::uint8_t start, end;
    CursorShape shape;
  };
  const Case cases[] = {
      {0, 7, CursorShape::block},       {1, 7, CursorShape::block},
      {3, 7, CursorShape::half},        {4, 7, CursorShape::half},
      {6, 7, CursorShape::underline},   {7, 7, CursorShape::underline},
      {0, 13, CursorShape::block},      {6, 13, CursorShape::half},
      {11, 12, CursorShape::underline}, {12, 13, CursorShape::underline},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classify_cursor(c.start, c.end), c.shape) << int{c.start} << "-" << int{c.end};
  }
}

TEST(TextFrame, AttributesGiveSixteenForegroundsEightBackgroundsAndBlink) {
  EXPECT_EQ(cell_colours(0x1E), (CellColours{0x0E, 0x01, false}));
  EXPECT_EQ(cell_colours(0x8A), (CellColours{0x0A, 0x00, true}));
  EXPECT_EQ(cell_colours(0xF0), (CellColours{0x00, 0x07, true}));
  EXPECT_EQ(cell_colours(0x07), (CellColours{0x07, 0x00, false}));
}

}  // namespace
}  // namespace huetrace::host
