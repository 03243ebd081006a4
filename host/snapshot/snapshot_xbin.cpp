// SPDX-License-Identifier: MIT
// XBin: a header, an optional palette and font (not used: the printer has its own), then the
// cells, plain or run-length compressed.
#include <algorithm>
#include <array>

#include "host/snapshot/private/snapshot_bytes.h"
#include "host/snapshot/private/snapshot_screens.h"
#include "host/snapshot/private/snapshot_text.h"
#include "host/snapshot/snapshot.h"
#include "platform/ascii.h"

namespace huetrace::host {
namespace {

constexpr std::array<std::uint8_t, 5> xbin_id{'X', 'B', 'I', 'N', ascii::end_of_file};
constexpr std::size_t palette_bytes = 48;
constexpr unsigned largest_font_height = 32;

namespace xbin_flag {
constexpr std::uint8_t palette = 0x01;
constexpr std::uint8_t font = 0x02;
constexpr std::uint8_t compressed = 0x04;
constexpr std::uint8_t font_512_characters = 0x10;
}  // namespace xbin_flag

// A compressed run: the top two bits say what repeats, the low six the run length less one.
namespace xbin_run {
constexpr std::uint8_t kind_shift = 6;
constexpr std::uint8_t length_field = 0x3F;
constexpr std::uint8_t plain = 0;
constexpr std::uint8_t same_character = 1;
constexpr std::uint8_t same_attribute = 2;
constexpr std::uint8_t same_cell = 3;
constexpr std::size_t longest = length_field + 1;
}  // namespace xbin_run

Unexpected<SnapshotError> truncated(std::string reason) {
  return Unexpected(SnapshotError{SnapshotErrorKind::truncated, {}, std::move(reason)});
}
Unexpected<SnapshotError> malformed(std::string reason) {
  return Unexpected(SnapshotError{SnapshotErrorKind::malformed, {}, std::move(reason)});
}

// The cells of rows `width` wide, of which only the first `kept_columns` of each row are kept:
// those a screen shows.
class KeptCells {
 public:
  KeptCells(std::size_t width, std::size_t rows, std::size_t kept_columns)
      : width_(width), rows_(rows), kept_columns_(kept_columns), cells_(2 * rows * kept_columns) {}

  std::size_t count() const { return width_ * rows_; }
  std::size_t columns() const { return kept_columns_; }
  void put(std::size_t cell, std::uint8_t character, std::uint8_t attribute) {
    const std::size_t column = cell % width_;
    if (column >= kept_columns_)
      return;
    const std::size_t at = 2 * (cell / width_ * kept_columns_ + column);
    cells_[at] = character;
    cells_[at + 1] = attribute;
  }
  std::span<const std::uint8_t> kept() const { return cells_; }

 private:
  std::size_t width_;
  std::size_t rows_;
  std::size_t kept_columns_;
  std::vector<std::uint8_t> cells_;
};

// Puts the cells the compressed runs give; an error names what went wrong.
Expected<Done, SnapshotError> expand_runs(ByteReader& reader, KeptCells& kept) {
  const std::size_t cells = kept.count();
  // Each run takes at least one byte for at most 64 cells: checked before the runs are read, so
  // a header claiming millions of cells is refused at once.
  if (cells > xbin_run::longest * reader.remaining()) {
    return truncated("the compressed cells end before the " + std::to_string(cells) +
                     " cells of the screen");
  }
  std::size_t cell = 0;
  while (cell < cells) {
    const auto control = reader.byte();
    if (!control) {
      return truncated("the compressed cells end after " + std::to_string(cell) + " of " +
                       std::to_string(cells) + " cells");
    }
    const unsigned kind = *control >> xbin_run::kind_shift;
    const std::size_t length = (*control & xbin_run::length_field) + 1u;
    if (length > cells - cell) {
      return malformed("a compressed run of " + std::to_string(length) + " cells at cell " +
                       std::to_string(cell) + " goes past the last cell");
    }
    const std::size_t repeated = kind == xbin_run::same_cell ? 2 : kind == xbin_run::plain ? 0 : 1;
    const std::size_t following = kind == xbin_run::plain       ? 2 * length
                                  : kind == xbin_run::same_cell ? 0
                                                                : length;
    const auto fixed = reader.take(repeated);
    const auto varying = fixed ? reader.take(following) : std::nullopt;
    if (!varying) {
      return truncated("the compressed cells end inside the run at cell " + std::to_string(cell));
    }
    for (std::size_t i = 0; i < length; ++i, ++cell) {
      switch (kind) {
        case xbin_run::plain:
          kept.put(cell, (*varying)[2 * i], (*varying)[2 * i + 1]);
          break;
        case xbin_run::same_character:
          kept.put(cell, (*fixed)[0], (*varying)[i]);
          break;
        case xbin_run::same_attribute:
          kept.put(cell, (*varying)[i], (*fixed)[0]);
          break;
        default:
          kept.put(cell, (*fixed)[0], (*fixed)[1]);
      }
    }
  }
  return Done{};
}

}  // namespace

SnapshotScreensResult xbin_screens(std::span<const std::uint8_t> bytes,
                                   const SnapshotOptions& options, ScreensWanted wanted) {
  ByteReader reader(bytes);
  const auto id = reader.take(xbin_id.size());
  if (id && !std::equal(id->begin(), id->end(), xbin_id.begin())) {
    return malformed("not an XBin file: it does not begin with XBIN and 1Ah");
  }
  const auto width = reader.word();
  const auto height = reader.word();
  const auto font_height = reader.byte();
  const auto flags = reader.byte();
  if (!id || !width || !height || !font_height || !flags) {
    return truncated("the file ends inside the XBin header");
  }
  if (*width == 0 || *height == 0) {
    return malformed("an XBin screen of " + std::to_string(*width) + "x" + std::to_string(*height) +
                     " holds no cells");
  }
  const auto chosen = choose_text_layout(
      options, *width == 40 || *width == 80 ? std::optional<unsigned>(*width) : std::nullopt,
      ".xb");
  if (!chosen)
    return Unexpected(chosen.error());
  const TextLayout layout = *chosen;
  if (auto error = refuse_taller_than_any_art(*height, "art"))
    return Unexpected(*error);
  if ((*flags & xbin_flag::palette) && !reader.take(palette_bytes)) {
    return truncated("the file ends inside the XBin palette");
  }
  if (*flags & xbin_flag::font) {
    if (*font_height == 0 || *font_height > largest_font_height) {
      return malformed("the XBin font is " + std::to_string(*font_height) +
                       " lines tall; fonts of 1 to 32 lines exist");
    }
    const std::size_t characters = (*flags & xbin_flag::font_512_characters) ? 512 : 256;
    if (!reader.take(characters * *font_height)) {
      return truncated("the file ends inside the XBin font");
    }
  }
  KeptCells kept(*width, *height, std::min<std::size_t>(*width, layout.widest_columns()));
  if (*flags & xbin_flag::compressed) {
    const auto expanded = expand_runs(reader, kept);
    if (!expanded)
      return Unexpected(expanded.error());
  } else {
    const auto cells = reader.take(2 * kept.count());
    if (!cells) {
      return truncated("the cells end after " + std::to_string(reader.remaining() / 2) + " of " +
                       std::to_string(kept.count()) + " cells");
    }
    for (std::size_t cell = 0; cell < kept.count(); ++cell)
      kept.put(cell, (*cells)[2 * cell], (*cells)[2 * cell + 1]);
  }
  return text_row_screens({kept.kept(), kept.columns(), *width, "art"}, layout, options, wanted);
}

SnapshotResult load_xbin(std::span<const std::uint8_t> bytes, const SnapshotOptions& options) {
  return first_screen(xbin_screens(bytes, options, ScreensWanted::first));
}

}  // namespace huetrace::host
