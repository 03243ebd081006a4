// SPDX-License-Identifier: MIT
// Raw text cells, optionally followed by a SAUCE record that gives the width. A file of one
// display page at most, or of whole pages that fit display memory, is display memory from its
// first byte: every page kept, the one asked for shown. Any other file holds rows of cells back to
// back, as art tools write them, shown 25 rows at a time.
#include <algorithm>

#include "host/snapshot/private/snapshot_sauce.h"
#include "host/snapshot/private/snapshot_screens.h"
#include "host/snapshot/private/snapshot_text.h"
#include "host/snapshot/snapshot.h"
#include "platform/ascii.h"

namespace huetrace::host {
namespace {

bool holds_display_memory(std::size_t bytes, const TextLayout& layout) {
  return bytes <= layout.page_bytes() ||
         (bytes % layout.page_bytes() == 0 && bytes <= layout.memory_bytes());
}

SnapshotScreensResult display_memory_screens(std::span<const std::uint8_t> cells,
                                             const TextLayout& layout,
                                             const SnapshotOptions& options, ScreensWanted wanted) {
  const std::size_t pages = std::max<std::size_t>(1, cells.size() / layout.page_bytes());
  const std::vector<std::uint8_t> memory(cells.begin(), cells.end());
  SnapshotScreens screens;
  if (wanted == ScreensWanted::every && pages > 1) {
    if (options.page != 0) {
      return Unexpected(
          SnapshotError{SnapshotErrorKind::conflicting_option,
                        {},
                        "--all-screens prints every page of the display memory; --page "
                        "picks one"});
    }
    for (std::size_t page = 0; page < pages; ++page) {
      SnapshotOptions on_page = options;
      on_page.page = static_cast<std::uint8_t>(page);
      auto shown = text_snapshot(memory, layout, on_page);
      if (!shown)
        return Unexpected(std::move(shown).error());
      screens.push_back(*std::move(shown));
    }
    return screens;
  }
  auto shown = text_snapshot(memory, layout, options);
  if (!shown)
    return Unexpected(std::move(shown).error());
  screens.push_back(*std::move(shown));
  if (wanted == ScreensWanted::first && pages > 1) {
    screens.front().notes.push_back(
        "the file holds " + std::to_string(pages) + " pages of display memory; page " +
        std::to_string(options.page) + " is shown (--page picks another, --all-screens prints " +
        both_or_all(pages) + ")");
  }
  return screens;
}

}  // namespace

SnapshotScreensResult bin_screens(std::span<const std::uint8_t> bytes,
                                  const SnapshotOptions& options, ScreensWanted wanted) {
  const auto sauced = split_sauce(bytes);
  if (!sauced)
    return Unexpected(sauced.error());
  const auto& [content, record] = *sauced;
  std::span<const std::uint8_t> cells = content;
  // A width of 0 states none, as in ANSI art's record.
  std::optional<unsigned> file_columns;
  if (record) {
    if (record->data_type != sauce_data_type::binary_text) {
      return Unexpected(SnapshotError{SnapshotErrorKind::malformed,
                                      {},
                                      "its SAUCE record describes data type " +
                                          std::to_string(record->data_type) +
                                          ", not binary text (5)"});
    }
    if (record->file_type != 0)
      file_columns = 2u * record->file_type;
  }
  // Cells are two bytes, so an odd length ending in the end-of-file mark has that mark extra.
  if (cells.size() % 2 == 1 && cells.back() == ascii::end_of_file)
    cells = cells.first(cells.size() - 1);
  if (cells.empty()) {
    return Unexpected(
        SnapshotError{SnapshotErrorKind::truncated, {}, "the file holds no screen cells"});
  }
  if (cells.size() % 2 == 1) {
    return Unexpected(
        SnapshotError{SnapshotErrorKind::truncated,
                      {},
                      std::to_string(cells.size()) +
                          " bytes of screen data is not a whole number of cells (2 bytes each)"});
  }
  const auto chosen = choose_text_layout(
      options, file_columns == 40u || file_columns == 80u ? file_columns : std::nullopt, ".bin");
  if (!chosen)
    return Unexpected(chosen.error());
  const TextLayout layout = *chosen;
  const std::size_t width = file_columns.value_or(layout.columns);
  if (width == layout.columns && holds_display_memory(cells.size(), layout))
    return display_memory_screens(cells, layout, options, wanted);
  const std::size_t rows = (cells.size() / 2 + width - 1) / width;
  if (auto error = refuse_taller_than_any_art(rows, "art"))
    return Unexpected(*error);
  return text_row_screens({cells, width, width, "art"}, layout, options, wanted);
}

SnapshotResult load_bin(std::span<const std::uint8_t> bytes, const SnapshotOptions& options) {
  return first_screen(bin_screens(bytes, options, ScreensWanted::first));
}

}  // namespace huetrace::host
