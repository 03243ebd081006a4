// SPDX-License-Identifier: MIT
#include "host/snapshot/private/snapshot_sauce.h"

#include <algorithm>
#include <array>
#include <string>

namespace huetrace::host {
namespace {

constexpr std::size_t sauce_bytes = 128;
constexpr std::array<std::uint8_t, 7> sauce_id{'S', 'A', 'U', 'C', 'E', '0', '0'};
constexpr std::size_t data_type_at = 94;
constexpr std::size_t file_type_at = 95;
constexpr std::size_t tinfo1_at = 96;  // low byte first
constexpr std::size_t comment_lines_at = 104;
constexpr std::size_t flags_at = 105;
constexpr std::array<std::uint8_t, 5> comment_id{'C', 'O', 'M', 'N', 'T'};
constexpr std::size_t comment_line_bytes = 64;

bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

Expected<SaucedFile, SnapshotError> split_sauce(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < sauce_bytes || !starts_with(bytes.last(sauce_bytes), sauce_id))
    return SaucedFile{bytes, std::nullopt};
  const auto record = bytes.last(sauce_bytes);
  std::span<const std::uint8_t> content = bytes.first(bytes.size() - sauce_bytes);
  if (const unsigned lines = record[comment_lines_at]; lines > 0) {
    const std::size_t block = comment_id.size() + lines * comment_line_bytes;
    if (block > content.size() || !starts_with(content.last(block), comment_id)) {
      return Unexpected(SnapshotError{SnapshotErrorKind::malformed,
                                      {},
                                      "its SAUCE record announces " + std::to_string(lines) +
                                          " comment lines, but no comment block precedes it"});
    }
    content = content.first(content.size() - block);
  }
  return SaucedFile{content, SauceRecord{record[data_type_at], record[file_type_at],
                                         static_cast<std::uint16_t>(record[tinfo1_at] |
                                                                    record[tinfo1_at + 1] << 8),
                                         record[flags_at]}};
}

}  // namespace huetrace::host
