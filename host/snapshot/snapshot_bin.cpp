// Raw text display memory, optionally followed by a SAUCE record that gives the screen's width.
#include <algorithm>
#include <array>

#include "host/snapshot/private/snapshot_text.h"
#include "host/snapshot/snapshot.h"

namespace huetrace::host {
namespace {

// The SAUCE record: 128 bytes at the very end of the file, a comment block of 64-byte lines
// before it, and an end-of-file byte before both.
constexpr std::size_t sauce_bytes = 128;
constexpr std::array<std::uint8_t, 7> sauce_id{'S', 'A', 'U', 'C', 'E', '0', '0'};
constexpr std::size_t sauce_data_type = 94;
constexpr std::size_t sauce_file_type = 95;  // for binary text: the width in character pairs
constexpr std::size_t sauce_comment_lines = 104;
constexpr std::uint8_t sauce_binary_text = 5;
constexpr std::array<std::uint8_t, 5> comment_id{'C', 'O', 'M', 'N', 'T'};
constexpr std::size_t comment_line_bytes = 64;
constexpr std::uint8_t end_of_file_mark = 0x1A;

bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

SnapshotError malformed(std::string reason) {
  return SnapshotError{SnapshotErrorKind::malformed, {}, std::move(reason)};
}

}  // namespace

SnapshotResult load_bin(std::span<const std::uint8_t> bytes, const SnapshotOptions& options) {
  std::span<const std::uint8_t> cells = bytes;
  std::optional<unsigned> file_columns;
  if (bytes.size() >= sauce_bytes && starts_with(bytes.last(sauce_bytes), sauce_id)) {
    const auto record = bytes.last(sauce_bytes);
    if (record[sauce_data_type] != sauce_binary_text) {
      return malformed("its SAUCE record describes data type " +
                       std::to_string(record[sauce_data_type]) + ", not binary text (5)");
    }
    file_columns = 2u * record[sauce_file_type];
    cells = bytes.first(bytes.size() - sauce_bytes);
    if (const unsigned lines = record[sauce_comment_lines]; lines > 0) {
      const std::size_t block = comment_id.size() + lines * comment_line_bytes;
      if (block > cells.size() || !starts_with(cells.last(block), comment_id)) {
        return malformed("its SAUCE record announces " + std::to_string(lines) +
                         " comment lines, but no comment block precedes it");
      }
      cells = cells.first(cells.size() - block);
    }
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
  if (const auto* error = std::get_if<SnapshotError>(&layout))
    return *error;
  return text_snapshot({cells.begin(), cells.end()}, std::get<TextLayout>(layout), options);
}

}  // namespace huetrace::host
