// XBin: a header, an optional palette and font (not used: the printer has its own), then the
// cells, plain or run-length compressed.
#include <algorithm>
#include <array>

#include "host/snapshot/private/snapshot_bytes.h"
#include "host/snapshot/private/snapshot_text.h"
#include "host/snapshot/snapshot.h"

namespace huetrace::host {
namespace {

constexpr std::array<std::uint8_t, 5> xbin_id{'X', 'B', 'I', 'N', 0x1A};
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
}  // namespace xbin_run

SnapshotError truncated(std::string reason) {
  return SnapshotError{SnapshotErrorKind::truncated, {}, std::move(reason)};
}
SnapshotError malformed(std::string reason) {
  return SnapshotError{SnapshotErrorKind::malformed, {}, std::move(reason)};
}

// Fills `memory` (two bytes per cell) from the compressed runs; an error names what went wrong.
Expected<Done, SnapshotError> expand_runs(ByteReader& reader, std::vector<std::uint8_t>& memory) {
  const std::size_t cells = memory.size() / 2;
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
      std::uint8_t& character = memory[2 * cell];
      std::uint8_t& attribute = memory[2 * cell + 1];
      switch (kind) {
        case xbin_run::plain:
          character = (*varying)[2 * i];
          attribute = (*varying)[2 * i + 1];
          break;
        case xbin_run::same_character:
          character = (*fixed)[0];
          attribute = (*varying)[i];
          break;
        case xbin_run::same_attribute:
          attribute = (*fixed)[0];
          character = (*varying)[i];
          break;
        default:
          character = (*fixed)[0];
          attribute = (*fixed)[1];
      }
    }
  }
  return Done{};
}

}  // namespace

SnapshotResult load_xbin(std::span<const std::uint8_t> bytes, const SnapshotOptions& options) {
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
  const auto chosen = choose_text_layout(options, *width, ".xb");
  if (const auto* error = error_of(chosen))
    return *error;
  const TextLayout layout = std::get<TextLayout>(chosen);
  // Checked before anything is allocated: the header alone may claim gigabytes.
  const std::size_t memory_bytes = std::size_t{2} * *width * *height;
  if (memory_bytes > layout.memory_bytes()) {
    return SnapshotError{SnapshotErrorKind::oversized,
                         {},
                         "an XBin screen of " + std::to_string(*width) + "x" +
                             std::to_string(*height) + " needs " + std::to_string(memory_bytes) +
                             " bytes, more than the " + std::to_string(layout.memory_bytes()) +
                             " bytes of text display memory"};
  }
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
  std::vector<std::uint8_t> memory(memory_bytes);
  if (*flags & xbin_flag::compressed) {
    const auto expanded = expand_runs(reader, memory);
    if (const auto* error = error_of(expanded))
      return *error;
  } else {
    const auto cells = reader.take(memory_bytes);
    if (!cells) {
      return truncated("the cells end after " + std::to_string(reader.remaining() / 2) + " of " +
                       std::to_string(memory_bytes / 2) + " cells");
    }
    std::copy(cells->begin(), cells->end(), memory.begin());
  }
  return text_snapshot(std::move(memory), layout, options);
}

}  // namespace huetrace::host
