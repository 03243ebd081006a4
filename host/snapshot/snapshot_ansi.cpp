// SPDX-License-Identifier: MIT
// ANSI art files (.ans) and terminal captures: the art read onto a grid as wide as its SAUCE
// record says (or the screen), shown 25 rows at a time on a text screen.
#include "host/snapshot/private/snapshot_ansi.h"

#include <algorithm>

#include "host/snapshot/private/snapshot_sauce.h"
#include "host/snapshot/private/snapshot_screens.h"
#include "host/snapshot/private/snapshot_text.h"
#include "host/snapshot/private/snapshot_utf8.h"
#include "platform/ascii.h"

namespace huetrace::host {

SnapshotScreensResult ansi_screens(std::span<const std::uint8_t> bytes,
                                   const SnapshotOptions& options, ScreensWanted wanted) {
  const auto sauced = split_sauce(bytes);
  if (!sauced)
    return Unexpected(sauced.error());
  const auto& [content, record] = *sauced;
  if (record && record->data_type != sauce_data_type::character &&
      record->data_type != sauce_data_type::none) {
    return Unexpected(SnapshotError{SnapshotErrorKind::malformed,
                                    {},
                                    "its SAUCE record describes data type " +
                                        std::to_string(record->data_type) +
                                        ", not character art (1)"});
  }
  const auto art_bytes = content.first(
      std::find(content.begin(), content.end(), ascii::end_of_file) - content.begin());
  if (art_bytes.empty())
    return Unexpected(SnapshotError{SnapshotErrorKind::truncated, {}, "the file holds no art"});

  std::optional<unsigned> art_columns;
  if (record && record->data_type == sauce_data_type::character && record->tinfo1 != 0)
    art_columns = record->tinfo1;
  const auto chosen = choose_text_layout(
      options, art_columns == 40u || art_columns == 80u ? art_columns : std::nullopt, ".ans");
  if (!chosen)
    return Unexpected(chosen.error());
  const TextLayout text = *chosen;
  const auto wrap_columns = static_cast<std::uint16_t>(art_columns.value_or(text.columns));
  const AnsiLayout layout{
      wrap_columns,
      static_cast<std::uint16_t>(std::min<std::size_t>(wrap_columns, text.widest_columns())),
      record && (record->flags & sauce_flag::ice_colours) != 0,
      options.utf8 || reads_as_utf8(art_bytes)};

  const auto read = read_ansi_art(art_bytes, layout);
  if (!read)
    return Unexpected(read.error());
  const AnsiArt& art = *read;
  return text_row_screens(
      {art.cells, art.columns, wrap_columns, "art", options.screen_rows.value_or(screen_rows)},
      text, options, wanted);
}

SnapshotResult load_ansi(std::span<const std::uint8_t> bytes, const SnapshotOptions& options) {
  return first_screen(ansi_screens(bytes, options, ScreensWanted::first));
}

}  // namespace huetrace::host
