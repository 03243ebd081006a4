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
  return static_cast<std::uint8_t>(0x21 + (row * 3 + column) % 90);
}

Bytes grid_cells(std::size_t columns, std::size_t rows) {
  Bytes cells;
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < columns; ++column)
      cells.insert(cells.end(), {character_at(row, column), 0x07});
  }
  return cells;
}

Bytes bin_file(std::size_t columns, std::size_t rows) {
  if (columns == 80)
    return grid_cells(columns, rows);
  return joined({grid_cells(columns, rows), Bytes{0x1A},
                 testing::sauce_record(5, static_cast<std::uint8_t>(columns / 2), 0)});
}

Bytes xbin_file(std::size_t columns, std::size_t rows) {
  return joined({Bytes{'X', 'B', 'I', 'N', 0x1A, static_cast<std::uint8_t>(columns),
                       static_cast<std::uint8_t>(columns >> 8), static_cast<std::uint8_t>(rows),
                       static_cast<std::uint8_t>(rows >> 8), 16, 0},
                 grid_cells(columns, rows)});
}

Bytes vcsa_file(std::size_t columns, std::size_t rows) {
  return joined({Bytes{static_cast<std::uint8_t>(rows), static_cast<std::uint8_t>(columns), 0, 0},
                 grid_cells(columns, rows)});
}

// Each row written where the cursor is put, so no row ending decides where the next begins.
Bytes ansi_file(std::size_t columns, std::size_t rows) {
  std::string art;
  for (std::size_t row = 0; row < rows; ++row) {
    art += "\x1b[" + std::to_string(row + 1) + ";1H";
    for (std::size_t column = 0; column < columns; ++column)
      art += static_cast<char>(character_at(row, column));
  }
  return joined({testing::text_bytes(art), Bytes{0x1A},
                 testing::sauce_record(1, 1, static_cast<std::uint16_t>(columns))});
}

struct Format {
  SnapshotFormat format;
  const char* name;
  std::function<Bytes(std::size_t, std::size_t)> file;
};

TEST(TextScreens, EveryTextFormatShowsItsRowsAScreenAtATimeCroppedWithNotes) {
  const Format formats[] = {
      {SnapshotFormat::bin, "bin", bin_file},
      {SnapshotFormat::xbin, "xb", xbin_file},
      {SnapshotFormat::vcsa, "vcsa", vcsa_file},
      {SnapshotFormat::ansi, "ans", ansi_file},
  };
  struct Size {
    std::size_t columns, rows;
    std::size_t screens;
    std::vector<std::string> notes;  // of the first screen when it alone is asked for
  };
  const Size sizes[] = {
      {80, 25, 1, {}},
      {80, 50, 2, {"50 rows tall; its first 25 are shown (--all-screens prints both screens)"}},
      {80, 60, 3, {"60 rows tall; its first 25 are shown (--all-screens prints all 3 screens)"}},
      {160, 30, 2, {"160 columns wide; its first 80 are shown", "30 rows tall"}},
      {100, 20, 1, {"100 columns wide; its first 80 are shown"}},
      {60, 10, 1, {}},
  };
  for (const Format& format : formats) {
    for (const Size& size : sizes) {
      const std::string what = std::string(format.name) + " " + std::to_string(size.columns) + "x" +
                               std::to_string(size.rows);
      const Bytes file = format.file(size.columns, size.rows);
      const auto first = load_snapshot(file, format.format, {});
      ASSERT_EQ(testing::error_kind(first), std::nullopt)
          << what << ": " << testing::error_reason(first);
      const auto& notes = testing::loaded(first).notes;
      ASSERT_EQ(notes.size(), size.notes.size()) << what;
      for (std::size_t note = 0; note < notes.size(); ++note)
        EXPECT_NE(notes[note].find(size.notes[note]), std::string::npos)
            << what << ": " << notes[note];

      const auto every = testing::every_screen(file, format.format);
      ASSERT_EQ(testing::error_kind(every), std::nullopt) << what;
      const auto& screens = *every;
      ASSERT_EQ(screens.size(), size.screens) << what;
      EXPECT_EQ(std::get<TextScreen>(screens[0].screen).memory, testing::text_memory(first))
          << what;
      for (std::size_t screen = 0; screen < screens.size(); ++screen) {
        EXPECT_EQ(screens[screen].mode, 0x03) << what;
        EXPECT_EQ(screens[screen].notes.size(), screen == 0 && size.columns > 80 ? 1u : 0u)
            << what << ", screen " << screen;
        const Bytes& memory = std::get<TextScreen>(screens[screen].screen).memory;
        ASSERT_EQ(memory.size(), 2u * 80 * 25) << what;
        for (std::size_t row = 0; row < 25; ++row) {
          for (std::size_t column = 0; column < 80; ++column) {
            const std::size_t file_row = screen * 25 + row;
            const bool inside = file_row < size.rows && column < size.columns;
            const std::uint8_t expected = inside ? character_at(file_row, column) : ' ';
            ASSERT_EQ(memory[2 * (row * 80 + column)], expected)
                << what << ", screen " << screen << " at " << column << "," << row;
            ASSERT_EQ(memory[2 * (row * 80 + column) + 1], 0x07) << what;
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
