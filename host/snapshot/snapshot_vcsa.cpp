// Linux console dumps as /dev/vcsa gives them: lines, columns, cursor column and row, then one
// 16-bit cell each, character in the low byte.
#include <algorithm>

#include "host/snapshot/private/snapshot_bytes.h"
#include "host/snapshot/private/snapshot_text.h"
#include "host/snapshot/snapshot.h"

namespace huetrace::host {
namespace {

constexpr std::size_t screen_rows = 25;

std::string size_text(std::size_t columns, std::size_t rows) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

}  // namespace

SnapshotResult load_vcsa(std::span<const std::uint8_t> bytes, const SnapshotOptions& options) {
  ByteReader reader(bytes);
  const auto lines = reader.byte();
  const auto columns = reader.byte();
  if (!lines || !columns || !reader.take(2)) {
    return SnapshotError{SnapshotErrorKind::truncated, {}, "the file ends inside the vcsa header"};
  }
  if (*lines == 0 || *columns == 0) {
    return SnapshotError{SnapshotErrorKind::malformed,
                         {},
                         "a console of " + size_text(*columns, *lines) + " holds no cells"};
  }
  const std::size_t cell_bytes = std::size_t{2} * *lines * *columns;
  const auto cells = reader.take(cell_bytes);
  if (!cells) {
    return SnapshotError{SnapshotErrorKind::truncated,
                         {},
                         "a console of " + size_text(*columns, *lines) + " needs " +
                             std::to_string(cell_bytes) + " bytes of cells; the file has " +
                             std::to_string(reader.remaining())};
  }
  if (reader.remaining() != 0) {
    return SnapshotError{SnapshotErrorKind::oversized,
                         {},
                         std::to_string(reader.remaining()) + " bytes follow the last cell of a " +
                             size_text(*columns, *lines) + " console"};
  }
  const auto chosen = choose_text_layout(options, std::nullopt, ".vcsa");
  if (const auto* error = error_of(chosen))
    return *error;
  const TextLayout layout = std::get<TextLayout>(chosen);

  std::vector<std::uint8_t> memory(2 * layout.columns * screen_rows);
  for (std::size_t cell = 0; cell < memory.size() / 2; ++cell) {
    memory[2 * cell] = blank_character;
    memory[2 * cell + 1] = blank_attribute;
  }
  const std::size_t rows_shown = std::min<std::size_t>(*lines, screen_rows);
  const std::size_t columns_shown = std::min<std::size_t>(*columns, layout.columns);
  for (std::size_t row = 0; row < rows_shown; ++row) {
    const auto from = cells->subspan(2 * row * *columns, 2 * columns_shown);
    std::copy(from.begin(), from.end(), memory.begin() + 2 * row * layout.columns);
  }

  auto result = text_snapshot(std::move(memory), layout, options);
  if (auto* snapshot = std::get_if<ScreenSnapshot>(&result);
      snapshot && (*lines != screen_rows || *columns != layout.columns)) {
    const bool cropped = *lines > screen_rows || *columns > layout.columns;
    const bool padded = *lines < screen_rows || *columns < layout.columns;
    snapshot->notes.push_back("the console is " + size_text(*columns, *lines) +
                              "; it is shown top-left on a " +
                              size_text(layout.columns, screen_rows) + " screen, " +
                              (cropped && padded ? "cropped and padded with blank cells"
                               : cropped         ? "cropped"
                                                 : "padded with blank cells"));
  }
  return result;
}

}  // namespace huetrace::host
