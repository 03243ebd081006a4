// SPDX-License-Identifier: MIT
// Small snapshot files made in the tests, and access to what a loader gave.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/snapshot/snapshot.h"

namespace huetrace::host::testing {

using Bytes = std::vector<std::uint8_t>;

// Cells whose bytes differ from their neighbours', so a misplaced or lost cell shows.
inline Bytes numbered_cells(std::size_t cells) {
  Bytes bytes;
  for (std::size_t i = 0; i < cells; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    bytes.push_back(static_cast<std::uint8_t>(i * 3 + i / 256));
  }
  return bytes;
}

inline Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts)
    bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

inline Bytes text_bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// A SAUCE record as it ends a file: id, version, then the fields at their offsets.
inline Bytes sauce_record(std::uint8_t data_type, std::uint8_t file_type, std::uint16_t tinfo1,
                          std::uint8_t comment_lines = 0) {
  Bytes record(128, ' ');
  const std::string id = "SAUCE00";
  std::copy(id.begin(), id.end(), record.begin());
  record[94] = data_type;
  record[95] = file_type;
  record[96] = static_cast<std::uint8_t>(tinfo1);
  record[97] = static_cast<std::uint8_t>(tinfo1 >> 8);
  record[104] = comment_lines;
  return record;
}

// Options as the command line gives them, one call per option.
inline SnapshotOptions with_mode(std::uint8_t mode, SnapshotOptions options = {}) {
  options.mode = mode;
  return options;
}
inline SnapshotOptions with_page(std::uint8_t page, SnapshotOptions options = {}) {
  options.page = page;
  return options;
}
inline SnapshotOptions with_mono(SnapshotOptions options = {}) {
  options.mono = true;
  return options;
}
inline SnapshotOptions with_columns(std::uint8_t columns, SnapshotOptions options = {}) {
  options.columns = columns;
  return options;
}
inline SnapshotOptions with_format(SnapshotFormat format, SnapshotOptions options = {}) {
  options.format = format;
  return options;
}

inline SnapshotScreensResult every_screen(const Bytes& bytes, SnapshotFormat format,
                                          const SnapshotOptions& options = {}) {
  return load_snapshot_screens(bytes, format, options, ScreensWanted::every);
}

inline const ScreenSnapshot& loaded(const SnapshotResult& result) {
  static const ScreenSnapshot none{};
  if (!result) {
    ADD_FAILURE() << "not loaded: " << result.error().message();
    return none;
  }
  return *result;
}

inline const Bytes& text_memory(const SnapshotResult& result) {
  static const Bytes none;
  const auto* text = std::get_if<TextScreen>(&loaded(result).screen);
  if (text == nullptr) {
    ADD_FAILURE() << "not a text screen";
    return none;
  }
  return text->memory;
}

// Of one screen's result or of every screen's.
template <typename Loaded>
std::optional<SnapshotErrorKind> error_kind(const Expected<Loaded, SnapshotError>& result) {
  return result ? std::nullopt : std::optional(result.error().kind);
}

template <typename Loaded>
std::string error_reason(const Expected<Loaded, SnapshotError>& result) {
  return result ? "(loaded)" : result.error().reason;
}

}  // namespace huetrace::host::testing
