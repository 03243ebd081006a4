// SPDX-License-Identifier: MIT
// What the text loaders share: choosing the text mode from the file and the options, checking a
// memory image against the display memory it goes into, and showing rows of cells a screen at a
// time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_modes.h"
#include "pc/ht/dump/dump_screen.h"

namespace huetrace::host {

struct TextLayout {
  std::uint8_t mode = 3;  // as the BIOS will report it
  std::uint8_t columns = 80;
  bool mono = false;

  std::size_t memory_bytes() const {
    return mono ? mono_text_memory_bytes : colour_text_memory_bytes;
  }
  std::size_t page_bytes() const {
    return columns == 40 ? page_bytes_40_columns : page_bytes_80_columns;
  }
  std::size_t pages() const { return mono ? 1 : colour_text_pages; }
  // The columns a screen of this layout may have: as many as the wide carriage prints in
  // condensed type; a 40-column or monochrome screen keeps its mode's.
  std::size_t widest_columns() const {
    return columns == 40 || mono ? columns : carriage_columns(true).condensed;
  }
};

// `file_columns` is the width the file itself states, if it states one. `format` names the
// format in messages (".bin").
Expected<TextLayout, SnapshotError> choose_text_layout(const SnapshotOptions& options,
                                                       std::optional<unsigned> file_columns,
                                                       std::string_view format);

// The snapshot of a memory image that starts at the display's first byte; errors when it does not
// fit the display memory or the page asked for lies beyond it.
SnapshotResult text_snapshot(std::vector<std::uint8_t> memory, const TextLayout& layout,
                             const SnapshotOptions& options);

inline constexpr std::size_t screen_rows = 25;
inline constexpr std::size_t tallest_text_art = 10000;  // rows, some 400 screens

// Rows of cells as a file holds them, character and attribute byte each, `columns` cells a row
// (the last row may be short). `width` is how wide the file's rows are, more than `columns` when
// a reader kept only their left part.
struct TextRows {
  std::span<const std::uint8_t> cells;
  std::size_t columns = 80;
  std::size_t width = 80;
  std::string_view name = "art";  // what notes call it
  // Rows a screen shows: art is a series of 25-row screens, a console or a pane one of its size.
  std::size_t screen_rows = 25;
};

// The rows shown `screen_rows` at a time on a text screen of `layout`, the first screen or every
// one. A screen is as wide as the rows (at least the mode's width, at most widest_columns()) and
// at least 25 rows tall, as much as display memory holds; each row is cropped to the screen's
// width or padded with blank cells, the last screen padded with blank rows. The first screen's
// notes say what it does not show.
SnapshotScreensResult text_row_screens(const TextRows& rows, const TextLayout& layout,
                                       const SnapshotOptions& options, ScreensWanted wanted);

// An error when a file's rows go on past `tallest_text_art`.
std::optional<SnapshotError> refuse_taller_than_any_art(std::size_t rows, std::string_view name);

SnapshotResult first_screen(SnapshotScreensResult screens);

// "both" or "all 8", for notes that say what --all-screens prints.
std::string both_or_all(std::size_t screens);

// Options only text snapshots take, refused for pictures.
Expected<Done, SnapshotError> refuse_text_options(const SnapshotOptions& options,
                                                  std::string_view format);

}  // namespace huetrace::host
