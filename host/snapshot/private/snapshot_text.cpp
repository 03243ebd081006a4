// SPDX-License-Identifier: MIT
#include "host/snapshot/private/snapshot_text.h"

#include <algorithm>
#include <string>

namespace huetrace::host {
namespace {

Unexpected<SnapshotError> conflict(std::string reason) {
  return Unexpected(SnapshotError{SnapshotErrorKind::conflicting_option, {}, std::move(reason)});
}

}  // namespace

Expected<TextLayout, SnapshotError> choose_text_layout(const SnapshotOptions& options,
                                                       std::optional<unsigned> file_columns,
                                                       std::string_view format) {
  if (file_columns && *file_columns != 40 && *file_columns != 80) {
    return Unexpected(SnapshotError{SnapshotErrorKind::unsupported_size,
                                    {},
                                    "the screen is " + std::to_string(*file_columns) +
                                        " columns wide; text screens of 40 or 80 columns print"});
  }
  if (options.columns && *options.columns != 40 && *options.columns != 80) {
    return conflict("text screens have 40 or 80 columns, not " + std::to_string(*options.columns));
  }
  if (options.mono && options.columns == 40) {
    return conflict("a monochrome screen has 80 columns, not 40");
  }
  if (options.mode) {
    const SnapshotMode* mode = find_snapshot_mode(*options.mode);
    if (mode == nullptr || !mode->text()) {
      return conflict("mode " + mode_label(*options.mode) + " is not a text mode; a " +
                      std::string(format) + " snapshot holds a text screen");
    }
    const bool mono = mode->kind == ModeKind::mono_text;
    if (options.mono && !mono) {
      return conflict("a monochrome screen is mode 07h, not " + mode_label(*options.mode));
    }
    if (options.columns && *options.columns != mode->width) {
      return conflict("mode " + mode_label(*options.mode) + " has " + std::to_string(mode->width) +
                      " columns, not " + std::to_string(*options.columns));
    }
    if (file_columns && *file_columns != mode->width) {
      return conflict("the screen is " + std::to_string(*file_columns) +
                      " columns wide, but mode " + mode_label(*options.mode) + " has " +
                      std::to_string(mode->width));
    }
    return TextLayout{*options.mode, static_cast<std::uint8_t>(mode->width), mono};
  }
  if (options.columns && file_columns && *options.columns != *file_columns) {
    return conflict("the screen is " + std::to_string(*file_columns) + " columns wide, not " +
                    std::to_string(*options.columns));
  }
  const unsigned columns = options.columns ? *options.columns : file_columns.value_or(80);
  if (options.mono && columns != 80) {
    return conflict("a monochrome screen has 80 columns; this one has " + std::to_string(columns));
  }
  const std::uint8_t mode = options.mono ? 0x07 : columns == 40 ? 0x01 : 0x03;
  return TextLayout{mode, static_cast<std::uint8_t>(columns), options.mono};
}

SnapshotResult text_snapshot(std::vector<std::uint8_t> memory, const TextLayout& layout,
                             const SnapshotOptions& options) {
  if (memory.size() > layout.memory_bytes()) {
    return Unexpected(SnapshotError{SnapshotErrorKind::oversized,
                                    {},
                                    std::to_string(memory.size()) +
                                        " bytes of screen data is more than the " +
                                        std::to_string(layout.memory_bytes()) + " bytes of " +
                                        (layout.mono ? "monochrome text display memory at B000"
                                                     : "colour text display memory at B800")});
  }
  if (options.page >= layout.pages()) {
    return conflict("mode " + mode_label(layout.mode) + " has no page " +
                    std::to_string(options.page) + " (pages 0 to " +
                    std::to_string(layout.pages() - 1) + ")");
  }
  const std::size_t page_start = options.page * layout.page_bytes();
  if (page_start >= memory.size()) {
    return conflict("page " + std::to_string(options.page) + " starts at byte " +
                    std::to_string(page_start) + ", beyond the " + std::to_string(memory.size()) +
                    " bytes of screen data");
  }
  return ScreenSnapshot{layout.mode, options.page, TextScreen{std::move(memory)}, {}};
}

SnapshotScreensResult text_row_screens(const TextRows& rows, const TextLayout& layout,
                                       const SnapshotOptions& options, ScreensWanted wanted) {
  if (options.page != 0) {
    return conflict("--page picks a page of display memory; the " + std::string(rows.name) +
                    "'s screens are its rows, 25 at a time");
  }
  const std::size_t row_bytes = 2 * rows.columns;
  const std::size_t row_count = (rows.cells.size() + row_bytes - 1) / row_bytes;
  const std::size_t columns =
      std::clamp<std::size_t>(rows.width, layout.columns, layout.widest_columns());
  // The BIOS data area counts the rows in a byte.
  constexpr std::size_t most_bios_rows = 256;
  const std::size_t rows_in_memory =
      std::min(layout.memory_bytes() / (2 * columns), most_bios_rows);
  const std::size_t tall = std::clamp(rows.screen_rows, screen_rows, rows_in_memory);
  const std::size_t screen_count = std::max<std::size_t>(1, (row_count + tall - 1) / tall);
  const bool one_screen_cut = rows.screen_rows > tall;
  const std::size_t shown_bytes = 2 * std::min(rows.columns, columns);
  SnapshotScreens screens;
  for (std::size_t screen = 0;
       screen < (wanted == ScreensWanted::every && !one_screen_cut ? screen_count : 1); ++screen) {
    std::vector<std::uint8_t> memory(2 * columns * tall);
    for (std::size_t cell = 0; cell < memory.size() / 2; ++cell) {
      memory[2 * cell] = blank_character;
      memory[2 * cell + 1] = blank_attribute;
    }
    for (std::size_t row = 0; row < tall; ++row) {
      const std::size_t from = (screen * tall + row) * row_bytes;
      if (from >= rows.cells.size())
        break;
      const auto shown = rows.cells.subspan(from, std::min(shown_bytes, rows.cells.size() - from));
      std::copy(shown.begin(), shown.end(),
                memory.begin() + static_cast<std::ptrdiff_t>(2 * row * columns));
    }
    auto snapshot = text_snapshot(std::move(memory), layout, options);
    if (!snapshot)
      return Unexpected(std::move(snapshot).error());
    auto& shown_screen = *snapshot;
    if (columns != layout.columns || tall != screen_rows) {
      auto& text = std::get<TextScreen>(shown_screen.screen);
      text.columns = static_cast<std::uint16_t>(columns);
      text.rows = static_cast<std::uint16_t>(tall);
    }
    screens.push_back(std::move(shown_screen));
  }
  const std::string name(rows.name);
  auto& notes = screens.front().notes;
  if (rows.width > columns) {
    notes.push_back("the " + name + " is " + std::to_string(rows.width) +
                    " columns wide; its first " + std::to_string(columns) + " are shown");
  }
  if (one_screen_cut) {
    notes.push_back("the " + name + " is " + std::to_string(rows.screen_rows) +
                    " rows tall; its top " + std::to_string(tall) +
                    " are shown, as many as display memory holds");
  } else if (wanted == ScreensWanted::first && screen_count > 1) {
    notes.push_back("the " + name + " is " + std::to_string(row_count) + " rows tall; its first " +
                    std::to_string(tall) + " are shown (--all-screens prints " +
                    both_or_all(screen_count) + " screens)");
  }
  return screens;
}

std::optional<SnapshotError> refuse_taller_than_any_art(std::size_t rows, std::string_view name) {
  if (rows <= tallest_text_art)
    return std::nullopt;
  return SnapshotError{SnapshotErrorKind::oversized,
                       {},
                       "the " + std::string(name) + " is " + std::to_string(rows) +
                           " rows tall, far taller than any art (" +
                           std::to_string(tallest_text_art) + " rows at most)"};
}

std::string both_or_all(std::size_t screens) {
  return screens == 2 ? "both" : "all " + std::to_string(screens);
}

SnapshotResult first_screen(SnapshotScreensResult screens) {
  if (!screens)
    return Unexpected(std::move(screens).error());
  return std::move((*screens).front());
}

Expected<Done, SnapshotError> refuse_text_options(const SnapshotOptions& options,
                                                  std::string_view format) {
  if (options.mono || options.columns) {
    return conflict(std::string(options.mono ? "--mono" : "--columns") +
                    " applies to text screens; a " + std::string(format) +
                    " snapshot holds a graphics screen");
  }
  if (options.page != 0) {
    return conflict("graphics screens print from display page 0; a " + std::string(format) +
                    " snapshot has no page " + std::to_string(options.page));
  }
  return Done{};
}

}  // namespace huetrace::host
