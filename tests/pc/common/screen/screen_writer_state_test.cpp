// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "pc/common/screen/screen_writer.h"
#include "tests/pc/common/screen/writer_machine.h"

namespace huetrace::screen_test {
namespace {

constexpr CursorPosition hidden_place{0, 25};

void fill_with_q(Pc& pc, std::uint16_t segment) {
  for (std::uint16_t i = 0; i < 4000; i += 2)
    pc.memory().write_byte(FarPtr{i, segment}, 'Q');
}

TEST(ScreenInit, UtilityKeepsTheColourTextModeAndItsScreen) {
  WriterMachine machine(WriterForm::utility, false, [](Pc& pc) {
    pc.set_display_mode(0x03);
    fill_with_q(pc, display::colour_text_segment);
  });
  EXPECT_EQ(machine.video_mode(), 0x03);
  EXPECT_EQ(machine.segment(), display::colour_text_segment);
  EXPECT_TRUE(machine.writer().colour_display);
  EXPECT_EQ(machine.cells()[0], 'Q');  // no mode set, so nothing blanked
}

TEST(ScreenInit, UtilitySetsTheTextModeTheAdapterNeeds) {
  WriterMachine colour(WriterForm::utility, false, [](Pc& pc) { pc.set_display_mode(0x01); });
  EXPECT_EQ(colour.video_mode(), 0x03);

  WriterMachine mono(WriterForm::utility, true, [](Pc& pc) { pc.set_display_mode(0x03); });
  EXPECT_EQ(mono.video_mode(), 0x07);
  EXPECT_EQ(mono.segment(), display::mono_text_segment);
  EXPECT_FALSE(mono.writer().colour_display);
}

TEST(ScreenInit, InstallerAlwaysSetsMode3AndWritesWhereTheAdapterIs) {
  WriterMachine colour(WriterForm::installer, false, [](Pc& pc) {
    pc.set_display_mode(0x03);
    fill_with_q(pc, display::colour_text_segment);
  });
  EXPECT_EQ(colour.video_mode(), 0x03);
  EXPECT_EQ(colour.cells()[0], ' ');  // set again, so blanked

  WriterMachine mono(WriterForm::installer, true);
  EXPECT_EQ(mono.video_mode(), 0x03);
  EXPECT_EQ(mono.segment(), display::mono_text_segment);
  mono.put(text("m"));
  EXPECT_EQ(mono.pc().memory().read_byte(FarPtr{0, display::mono_text_segment}), 'm');
}

TEST(ScreenInit, StartsHiddenAtHomeWithTheBiosCursorShape) {
  for (const WriterForm form : {WriterForm::utility, WriterForm::installer}) {
    WriterMachine machine(form, false,
                          [](Pc& pc) { pc.memory().write_word(bios_data::cursor_shape, 0x0507); });
    const WriterState& state = machine.writer().state;
    EXPECT_EQ(state.cursor, (CursorPosition{0, 0}));
    EXPECT_EQ(state.saved_cursor, (CursorPosition{0, 0}));
    EXPECT_TRUE(state.cursor_hidden);
    EXPECT_EQ(state.attribute, 0x07);
    EXPECT_EQ(state.window_left, 0);
    EXPECT_EQ(state.window_right, 79);
    EXPECT_EQ(state.cursor_shape, 0x0507);
    EXPECT_EQ(machine.writer().bios_cursor_end_line, 0x07);
    EXPECT_EQ(machine.hardware_cursor(), hidden_place);
  }
}

TEST(HardwareCursor, FollowsTheWriterWhileShownAndStaysBelowTheScreenWhileHidden) {
  WriterMachine machine(WriterForm::utility, false);
  machine.put(text(move_to(5, 6)));
  EXPECT_EQ(machine.hardware_cursor(), hidden_place);
  machine.put(text(show_cursor));
  EXPECT_EQ(machine.hardware_cursor(), (CursorPosition{5, 6}));
  machine.put(text("ab"));
  EXPECT_EQ(machine.hardware_cursor(), (CursorPosition{7, 6}));
  machine.put(text(move_to(79, 3), "xyz"));
  EXPECT_EQ(machine.hardware_cursor(), (CursorPosition{79, 3}));
  machine.put(text(line_feed, carriage_return, up, right, tab, down));
  EXPECT_EQ(machine.hardware_cursor(), (CursorPosition{8, 4}));
  machine.put(text(save_cursor, hide_cursor, move_to(1, 1)));
  EXPECT_EQ(machine.hardware_cursor(), hidden_place);
  machine.put(text(restore_cursor));  // shown when saved, so shown again
  EXPECT_EQ(machine.hardware_cursor(), (CursorPosition{8, 4}));
  machine.put(text(hide_cursor, save_cursor, show_cursor, move_to(2, 2), restore_cursor));
  EXPECT_EQ(machine.hardware_cursor(), hidden_place);
  EXPECT_TRUE(machine.writer().state.cursor_hidden);
}

TEST(HardwareCursor, ToBottomShowsItAtTheStartOfTheLastRow) {
  WriterMachine machine(WriterForm::utility, false);
  machine.put(text(move_to(40, 10), "x"));
  cursor_to_bottom(machine.pc(), machine.writer());
  EXPECT_EQ(machine.writer().state.cursor, (CursorPosition{0, 24}));
  EXPECT_FALSE(machine.writer().state.cursor_hidden);
  EXPECT_EQ(machine.hardware_cursor(), (CursorPosition{0, 24}));
}

struct ShapeCase {
  std::uint16_t bios_shape;  // at start: start line high, end line low
  ScreenText<3> code;
  std::uint16_t expected;
};

TEST(CursorShape, PresetsAreBuiltFromTheBiosEndLine) {
  const ShapeCase cases[] = {
      {0x0607, set_cursor_shape(CursorPreset::block), 0x0007},
      {0x0607, set_cursor_shape(CursorPreset::half), 0x0307},
      {0x0607, set_cursor_shape(CursorPreset::underline), 0x0607},
      {0x0607, set_cursor_shape(0xFF, 9), 0x0607},  // any other preset is the underline
      {0x0B0C, set_cursor_shape(CursorPreset::block), 0x000C},
      {0x0B0C, set_cursor_shape(CursorPreset::half), 0x060C},
      {0x0B0C, set_cursor_shape(CursorPreset::underline), 0x0B0C},
      {0x0607, set_cursor_shape(2, 5), 0x0205},
  };
  for (const ShapeCase& c : cases) {
    WriterMachine machine(WriterForm::utility, false, [&c](Pc& pc) {
      pc.memory().write_word(bios_data::cursor_shape, c.bios_shape);
    });
    machine.put(c.code);
    EXPECT_EQ(machine.hardware_cursor_shape(), c.expected) << std::hex << c.bios_shape;
    EXPECT_EQ(machine.writer().state.cursor_shape, c.expected) << std::hex << c.bios_shape;
  }
}

TEST(SaveArea, RestoresTheScreenAndTheWholeWriterState) {
  for (const bool hidden : {false, true}) {
    WriterMachine machine(WriterForm::utility, false);
    machine.put(text(set_attribute(0x1E), move_to(3, 3), "saved screen", set_attribute(0x4F),
                     move_to(0, 24), repeat(0, 0xB1), move_to(20, 9), save_cursor, move_to(12, 7),
                     set_window(3, 60), set_cursor_shape(CursorPreset::block)));
    if (!hidden)
      machine.put(text(show_cursor));
    const Cells screen = machine.cells();
    const WriterState state = machine.writer().state;
    const CursorPosition hardware = machine.hardware_cursor();
    const std::uint16_t shape = machine.hardware_cursor_shape();

    machine.put(text(save_screen, set_attribute(0x70), home, clear_rows(0), "covered",
                     move_to(70, 20), hidden ? show_cursor : hide_cursor, save_cursor,
                     set_window(0, 10), set_cursor_shape(CursorPreset::underline), restore_screen));

    expect_screen(machine.cells(), screen);
    EXPECT_EQ(machine.writer().state, state);
    EXPECT_EQ(machine.hardware_cursor(), hidden ? hidden_place : hardware);
    EXPECT_EQ(machine.hardware_cursor_shape(), shape);
  }
}

TEST(SaveArea, ASecondSaveReplacesTheFirst) {
  WriterMachine machine(WriterForm::utility, false);
  machine.put(
      text("first", save_screen, home, "second", save_screen, home, "third", restore_screen));
  expect_screen(machine.cells(), expected_cells({{0, 0, "second"}}));
  EXPECT_EQ(machine.writer().state.cursor, (CursorPosition{6, 0}));
}

// The BIOS scrolls the screen for a bell rung with its cursor below the last row, where the
// hidden cursor is kept.
TEST(Bell, RingsThroughTheBiosAndShowsNothing) {
  for (const bool hidden : {true, false}) {
    WriterMachine machine(WriterForm::utility, false);
    int bells = 0;
    machine.pc().on_bell([&bells] { ++bells; });
    machine.put(text(hidden ? hide_cursor : show_cursor, "Memory Updated", move_to(3, 24), bell));
    EXPECT_EQ(bells, 1);
    expect_screen(machine.cells(), expected_cells({{0, 0, "Memory Updated"}}));
    EXPECT_EQ(machine.hardware_cursor(), hidden ? hidden_place : (CursorPosition{3, 24}));
  }
}

TEST(RetraceWait, LeavesInterruptsEnabledAfterEveryStore) {
  WriterMachine machine(WriterForm::utility, false);
  machine.put(text("x", repeat(0, '-'), paint_rectangle(0x1F, 4, 4), save_screen, restore_screen));
  EXPECT_TRUE(machine.pc().interrupts_enabled());
}

}  // namespace
}  // namespace huetrace::screen_test
