// SPDX-License-Identifier: MIT
// The SAUCE record that art tools append to a file: 128 bytes at the very end, an optional comment
// block of 64-byte lines before it, and usually an end-of-file byte before both. The fields are
// those of the SAUCE description (Standard Architecture for Universal Comment Extensions, 00.5):
// the "SAUCE00" id, the data and file types, TInfo1, the number of comment lines (which follow a
// "COMNT" id) and TFlags.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "host/snapshot/snapshot.h"

namespace huetrace::host {

namespace sauce_data_type {
constexpr std::uint8_t none = 0;
constexpr std::uint8_t character = 1;    // ASCII and ANSI art: the width in `tinfo1`
constexpr std::uint8_t binary_text = 5;  // the width in character pairs in `file_type`
}  // namespace sauce_data_type

namespace sauce_flag {
constexpr std::uint8_t ice_colours = 0x01;  // the blink bit means a bright background
}

struct SauceRecord {
  std::uint8_t data_type = 0;
  std::uint8_t file_type = 0;
  std::uint16_t tinfo1 = 0;
  std::uint8_t flags = 0;
};

struct SaucedFile {
  std::span<const std::uint8_t> content;  // the bytes before the comment block and the record
  std::optional<SauceRecord> record;
};

// An error when the record announces a comment block that is not there.
Expected<SaucedFile, SnapshotError> split_sauce(std::span<const std::uint8_t> bytes);

}  // namespace huetrace::host
