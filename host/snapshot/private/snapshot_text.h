// What the text loaders share: choosing the text mode from the file and the options, and checking
// a memory image against the display memory it goes into.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_modes.h"

namespace huetrace::host {

struct TextLayout {
  std::uint8_t mode = 3;  // as the BIOS will report it
  std::uint8_t columns = 80;
  bool mono = false;

  std::size_t memory_bytes() const {
    return mono ? mono_text_memory_bytes : colour_text_memory_bytes;
  }
  std::size_t page_bytes() const {
    return columns == 40 ? page_bytes_40_columns : page_bytes_80_columns;
  }
  std::size_t pages() const { return mono ? 1 : colour_text_pages; }
};

// `file_columns` is the width the file itself states, if it states one. `format` names the
// format in messages (".bin").
Expected<TextLayout, SnapshotError> choose_text_layout(const SnapshotOptions& options,
                                                       std::optional<unsigned> file_columns,
                                                       std::string_view format);

// The snapshot of a memory image that starts at the display's first byte; errors when it does not
// fit the display memory or the page asked for lies beyond it.
SnapshotResult text_snapshot(std::vector<std::uint8_t> memory, const TextLayout& layout,
                             const SnapshotOptions& options);

// Options only text snapshots take, refused for pictures.
Expected<Done, SnapshotError> refuse_text_options(const SnapshotOptions& options,
                                                  std::string_view format);

}  // namespace huetrace::host
