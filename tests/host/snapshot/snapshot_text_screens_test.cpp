// SPDX-License-Identifier: MIT
// One rule for every text format: the file's rows shown 25 at a time, cropped to the screen's
// width with a note, a note when rows are left out, every screen with --all-screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "host/snapshot/snapshot_png_encode.h"
#include "tests/host/snapshot/snapshot_test_files.h"

namespace huetrace::host {
namespace {

using testing::Bytes;
using testing::joined;

// A printable character that differs from its neighbours', so a misplaced cell shows; light
// grey on black, which ANSI art writes without an escape.
std::uint8_t character_at(std::size_t row, std::size_t column) {
  // The values run from 0x21 to 0x7A, so a file's cell is never a space and cannot be taken for
  // padding. The next column differs by 1, the next row by 3, and the same row one screen down by
  // 75.
  return static_cast<std::uint8_t>(0x21 + (row * 3 + column) % 90);
}

Bytes grid_cells(std::size_t columns, std::size_t rows) {
  Bytes cells;
  for (std::size_t row = 0; row < rows; ++row) {
    // Each cell is a character byte followed by its attribute, the order of PC text memory.
    for (std::size_t column = 0; column < columns; ++column)
      cells.insert(cells.end(), {character_at(row, column), 0x07});
  }
  return cells;
}

Bytes bin_file(std::size_t columns, std::size_t rows) {
  // A plain .bin does not state its width, and 80 columns load without a record. Other widths need
  // the SAUCE record, whose file type holds half the width: 160 columns are stored as 80. The
  // width must therefore be even.
  if (columns == 80)
    return grid_cells(columns, rows);
  return joined({grid_cells(columns, rows), Bytes{0x1A},
                 testing::sauce_record(5, static_cast<std::uint8_t>(columns / 2), 0)});
}

Bytes xbin_file(std::size_t columns, std::size_t rows) {
  // An 11-byte header: the id, 0x1A, width and height low byte first, the font height 16 and the
  // flags. Flags of 0 mean no palette, no font and no compression, so the cells follow at once.
  return joined({Bytes{'X', 'B', 'I', 'N', 0x1A, static_cast<std::uint8_t>(columns),
                       static_cast<std::uint8_t>(columns >> 8), static_cast<std::uint8_t>(rows),
                       static_cast<std::uint8_t>(rows >> 8), 16, 0},
                 grid_cells(columns, rows)});
}

Bytes vcsa_file(std::size_t columns, std::size_t rows) {
  // Rows come before columns here, the other way round from the parameters, and one byte each
  // limits both to 255. The two zeros are the cursor's position.
  return joined({Bytes{static_cast<std::uint8_t>(rows), static_cast<std::uint8_t>(columns), 0, 0},
                 grid_cells(columns, rows)});
}

// Each row written where the cursor is put, so no row ending decides where the next begins.
Bytes ansi_file(std::size_t columns, std::size_t rows) {
  std::string art;
  for (std::size_t row = 0; row < rows; ++row) {
    // ANSI cursor positions count from 1, so row 0 is written as row 1.
    art += "\x1b[" + std::to_string(row + 1) + ";1H";
    for (std::size_t column = 0; column < columns; ++column)
      art += static_cast<char>(character_at(row, column));
  }
  // The SAUCE record carries the width in its first number field, which is how a drawing wider
  // than 80 columns is known to be so.
  return joined({testing::text_bytes(art), Bytes{0x1A},
                 testing::sauce_record(1, 1, static_cast<std::uint16_t>(columns))});
}

struct Format {
  SnapshotFormat format;
  const char* name;
  std::function<Bytes(std::size_t, std::size_t)> file;
};

// A screen is as wide as the rows, from 80 columns to the 233 the wide carriage prints in
// condensed type. Art shows 25 rows a screen; a console is one screen of its own height, as much
// of it as display memory holds.
TEST(TextScreens, EveryTextFormatShowsItsRowsAScreenAtATimeCroppedWithNotes) {
  const Format formats[] = {
      {SnapshotFormat::bin, "bin", bin_file},
      {SnapshotFormat::xbin, "xb", xbin_file},
      {SnapshotFormat::vcsa, "vcsa", vcsa_file},
      {SnapshotFormat::ansi, "ans", ansi_file},
  };
  struct Shown {
    std::size_t screens, rows;
    std::vector<std::string> notes;  // of the first screen when it alone is asked for
  };
  struct Size {
    std::size_t columns, rows;
    std::size_t screen_columns;
    Shown art, console;
  };
  const Size sizes[] = {
      {80, 25, 80, {1, 25, {}}, {1, 25, {}}},
      {80,
       50,
       80,
       {2, 25, {"50 rows tall; its first 25 are shown (--all-screens prints both screens)"}},
       {1, 50, {}}},
      {80,
       60,
       80,
       {3, 25, {"60 rows tall; its first 25 are shown (--all-screens prints all 3 screens)"}},
       {1, 60, {}}},
      {160, 30, 160, {2, 25, {"30 rows tall"}}, {1, 30, {}}},
      {100, 20, 100, {1, 25, {}}, {1, 25, {}}},
      {60, 10, 80, {1, 25, {}}, {1, 25, {}}},
      {240,
       30,
       233,
       {2, 25, {"240 columns wide; its first 233 are shown", "30 rows tall"}},
       {1, 30, {"240 columns wide; its first 233 are shown"}}},
      {200,
       100,
       200,
       {4, 25, {"100 rows tall"}},
       {1, 81, {"100 rows tall; its top 81 are shown, as many as display memory holds"}}},
  };
  for (const Format& format : formats) {
    for (const Size& size : sizes) {
      const std::string what = std::string(format.name) + " " + std::to_string(size.columns) + "x" +
                               std::to_string(size.rows);
      const Shown& shown = format.format == SnapshotFormat::vcsa ? size.console : size.art;
      const Bytes file = format.file(size.columns, size.rows);
      const auto first = load_snapshot(file, format.format, {});
      ASSERT_EQ(testing::error_kind(first), std::nullopt)
          << what << ": " << testing::error_reason(first);
      const auto& notes = testing::loaded(first).notes;
      ASSERT_EQ(notes.size(), shown.notes.size()) << what;
      for (std::size_t note = 0; note < notes.size(); ++note)
        EXPECT_NE(notes[note].find(shown.notes[note]), std::string::npos)
            << what << ": " << notes[note];

      const auto every = testing::every_screen(file, format.format);
      ASSERT_EQ(testing::error_kind(every), std::nullopt) << what;
      const auto& screens = *every;
      ASSERT_EQ(screens.size(), shown.screens) << what;
      EXPECT_EQ(std::get<TextScreen>(screens[0].screen).memory, testing::text_memory(first))
          << what;
      const std::size_t columns = size.screen_columns;
      for (std::size_t screen = 0; screen < screens.size(); ++screen) {
        EXPECT_EQ(screens[screen].mode, 0x03) << what;
        const auto& text = std::get<TextScreen>(screens[screen].screen);
        const bool own_size = columns != 80 || shown.rows != 25;
        EXPECT_EQ(text.columns, own_size ? columns : 0u) << what;
        EXPECT_EQ(text.rows, own_size ? shown.rows : 0u) << what;
        const Bytes& memory = text.memory;
        ASSERT_EQ(memory.size(), 2u * columns * shown.rows) << what;
        for (std::size_t row = 0; row < shown.rows; ++row) {
          for (std::size_t column = 0; column < columns; ++column) {
            const std::size_t file_row = screen * shown.rows + row;
            const bool inside = file_row < size.rows && column < size.columns;
            const std::uint8_t expected = inside ? character_at(file_row, column) : ' ';
            ASSERT_EQ(memory[2 * (row * columns + column)], expected)
                << what << ", screen " << screen << " at " << column << "," << row;
            ASSERT_EQ(memory[2 * (row * columns + column) + 1], 0x07) << what;
          }
        }
      }
    }
  }
}

TEST(TextScreens, APictureHoldsOneScreenAndSaysAllScreensDoesNotApply) {
  const PngPicture black{320, 200, {}, Bytes(320 * 200 * 3, 0)};
  const auto every = testing::every_screen(encode_png(black).value(), SnapshotFormat::png);
  ASSERT_EQ(testing::error_kind(every), std::nullopt);
  const auto& screens = *every;
  ASSERT_EQ(screens.size(), 1u);
  const auto& notes = screens[0].notes;
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& note) {
    return note.find("--all-screens does not apply") != std::string::npos;
  }));
}

}  // namespace
}  // namespace huetrace::host
