// SPDX-License-Identifier: MIT
// Linux console dumps as /dev/vcsa gives them: lines, columns, cursor column and row, then one
// 16-bit cell each, character in the low byte.
#include "host/snapshot/private/snapshot_bytes.h"
#include "host/snapshot/private/snapshot_screens.h"
#include "host/snapshot/private/snapshot_text.h"
#include "host/snapshot/snapshot.h"

namespace huetrace::host {
namespace {

std::string size_text(std::size_t columns, std::size_t rows) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

}  // namespace

SnapshotScreensResult vcsa_screens(std::span<const std::uint8_t> bytes,
                                   const SnapshotOptions& options, ScreensWanted wanted) {
  ByteReader reader(bytes);
  const auto lines = reader.byte();
  const auto columns = reader.byte();
  if (!lines || !columns || !reader.take(2)) {
    return Unexpected(
        SnapshotError{SnapshotErrorKind::truncated, {}, "the file ends inside the vcsa header"});
  }
  if (*lines == 0 || *columns == 0) {
    return Unexpected(
        SnapshotError{SnapshotErrorKind::malformed,
                      {},
                      "a console of " + size_text(*columns, *lines) + " holds no cells"});
  }
  const std::size_t cell_bytes = std::size_t{2} * *lines * *columns;
  const auto cells = reader.take(cell_bytes);
  if (!cells) {
    return Unexpected(SnapshotError{
        SnapshotErrorKind::truncated,
        {},
        "a console of " + size_text(*columns, *lines) + " needs " + std::to_string(cell_bytes) +
            " bytes of cells; the file has " + std::to_string(reader.remaining())});
  }
  if (reader.remaining() != 0) {
    return Unexpected(SnapshotError{SnapshotErrorKind::oversized,
                                    {},
                                    std::to_string(reader.remaining()) +
                                        " bytes follow the last cell of a " +
                                        size_text(*columns, *lines) + " console"});
  }
  const auto chosen = choose_text_layout(options, std::nullopt, ".vcsa");
  if (!chosen)
    return Unexpected(chosen.error());
  return text_row_screens({*cells, *columns, *columns, "console", *lines}, *chosen, options,
                          wanted);
}

SnapshotResult load_vcsa(std::span<const std::uint8_t> bytes, const SnapshotOptions& options) {
  return first_screen(vcsa_screens(bytes, options, ScreensWanted::first));
}

}  // namespace huetrace::host
