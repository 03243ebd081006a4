// Raw text display memory, optionally followed by a SAUCE record that gives the screen's width.
#include "host/snapshot/private/snapshot_sauce.h"
#include "host/snapshot/private/snapshot_text.h"
#include "host/snapshot/snapshot.h"

namespace huetrace::host {

SnapshotResult load_bin(std::span<const std::uint8_t> bytes, const SnapshotOptions& options) {
  const auto sauced = split_sauce(bytes);
  if (const auto* error = error_of(sauced))
    return *error;
  const auto& [content, record] = std::get<SaucedFile>(sauced);
  std::span<const std::uint8_t> cells = content;
  std::optional<unsigned> file_columns;
  if (record) {
    if (record->data_type != sauce_data_type::binary_text) {
      return SnapshotError{SnapshotErrorKind::malformed,
                           {},
                           "its SAUCE record describes data type " +
                               std::to_string(record->data_type) + ", not binary text (5)"};
    }
    file_columns = 2u * record->file_type;
  }
  // Cells are two bytes, so an odd length ending in the end-of-file mark has that mark extra.
  if (cells.size() % 2 == 1 && cells.back() == end_of_file_mark)
    cells = cells.first(cells.size() - 1);
  if (cells.empty()) {
    return SnapshotError{SnapshotErrorKind::truncated, {}, "the file holds no screen cells"};
  }
  if (cells.size() % 2 == 1) {
    return SnapshotError{SnapshotErrorKind::truncated,
                         {},
                         std::to_string(cells.size()) +
                             " bytes of screen data is not a whole number of cells (2 bytes each)"};
  }
  const auto layout = choose_text_layout(options, file_columns, ".bin");
  if (const auto* error = error_of(layout))
    return *error;
  return text_snapshot({cells.begin(), cells.end()}, std::get<TextLayout>(layout), options);
}

}  // namespace huetrace::host
