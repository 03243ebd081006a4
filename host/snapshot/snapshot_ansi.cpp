// ANSI art files (.ans) and terminal captures: the art read onto a grid as wide as its SAUCE
// record says (or the screen), shown 25 rows at a time on a text screen.
#include "host/snapshot/private/snapshot_ansi.h"

#include <algorithm>

#include "host/snapshot/private/snapshot_sauce.h"
#include "host/snapshot/private/snapshot_text.h"
#include "host/snapshot/snapshot_modes.h"

namespace huetrace::host {
namespace {

constexpr std::size_t screen_rows = 25;

SnapshotScreensResult ansi_screens(std::span<const std::uint8_t> bytes,
                                   const SnapshotOptions& options, bool every_screen) {
  const auto sauced = split_sauce(bytes);
  if (const auto* error = error_of(sauced))
    return *error;
  const auto& [content, record] = std::get<SaucedFile>(sauced);
  if (record && record->data_type != sauce_data_type::character &&
      record->data_type != sauce_data_type::none) {
    return SnapshotError{SnapshotErrorKind::malformed,
                         {},
                         "its SAUCE record describes data type " +
                             std::to_string(record->data_type) + ", not character art (1)"};
  }
  const auto art_bytes =
      content.first(std::find(content.begin(), content.end(), end_of_file_mark) - content.begin());
  if (art_bytes.empty())
    return SnapshotError{SnapshotErrorKind::truncated, {}, "the file holds no art"};

  std::optional<unsigned> art_columns;
  if (record && record->data_type == sauce_data_type::character && record->tinfo1 != 0)
    art_columns = record->tinfo1;
  const auto chosen = choose_text_layout(
      options, art_columns == 40u || art_columns == 80u ? art_columns : std::nullopt, ".ans");
  if (const auto* error = error_of(chosen))
    return *error;
  const TextLayout text = std::get<TextLayout>(chosen);
  const auto wrap_columns = static_cast<std::uint16_t>(art_columns.value_or(text.columns));
  const AnsiLayout layout{wrap_columns, std::min<std::uint16_t>(wrap_columns, text.columns),
                          record && (record->flags & sauce_flag::ice_colours) != 0};

  const auto read = read_ansi_art(art_bytes, layout);
  if (const auto* error = error_of(read))
    return *error;
  const AnsiArt& art = std::get<AnsiArt>(read);

  const std::size_t art_screens = std::max<std::size_t>(1, (art.rows() + 24) / screen_rows);
  const std::size_t row_bytes = 2u * art.columns;
  SnapshotScreens screens;
  for (std::size_t screen = 0; screen < (every_screen ? art_screens : 1); ++screen) {
    std::vector<std::uint8_t> memory(2 * text.columns * screen_rows);
    for (std::size_t cell = 0; cell < memory.size() / 2; ++cell) {
      memory[2 * cell] = blank_character;
      memory[2 * cell + 1] = blank_attribute;
    }
    for (std::size_t row = 0; row < screen_rows; ++row) {
      const std::size_t art_row = screen * screen_rows + row;
      if (art_row >= art.rows())
        break;
      const auto from = art.cells.begin() + static_cast<std::ptrdiff_t>(art_row * row_bytes);
      std::copy(from, from + static_cast<std::ptrdiff_t>(row_bytes),
                memory.begin() + static_cast<std::ptrdiff_t>(2 * row * text.columns));
    }
    auto shown = text_snapshot(std::move(memory), text, options);
    if (const auto* error = error_of(shown))
      return *error;
    screens.push_back(std::get<ScreenSnapshot>(std::move(shown)));
  }
  auto& notes = screens.front().notes;
  if (wrap_columns > text.columns) {
    notes.push_back("the art is " + std::to_string(wrap_columns) + " columns wide; its first " +
                    std::to_string(text.columns) + " are shown");
  }
  if (!every_screen && art_screens > 1) {
    notes.push_back("the art is " + std::to_string(art.rows()) + " rows tall; its first " +
                    std::to_string(screen_rows) + " are shown (--all-screens prints all " +
                    std::to_string(art_screens) + " screens)");
  }
  return screens;
}

}  // namespace

SnapshotResult load_ansi(std::span<const std::uint8_t> bytes, const SnapshotOptions& options) {
  auto screens = ansi_screens(bytes, options, false);
  if (auto* error = error_of(screens))
    return std::move(*error);
  return std::move(std::get<SnapshotScreens>(screens).front());
}

SnapshotScreensResult load_ansi_screens(std::span<const std::uint8_t> bytes,
                                        const SnapshotOptions& options) {
  return ansi_screens(bytes, options, true);
}

}  // namespace huetrace::host
