// SPDX-License-Identifier: MIT
// Reads a file's bytes front to back, every read checked against the length there is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace huetrace::host {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t remaining() const { return bytes_.size() - position_; }

  std::optional<std::span<const std::uint8_t>> take(std::size_t count) {
    if (count > remaining())
      return std::nullopt;
    const auto taken = bytes_.subspan(position_, count);
    position_ += count;
    return taken;
  }
  std::optional<std::uint8_t> byte() {
    const auto taken = take(1);
    return taken ? std::optional<std::uint8_t>((*taken)[0]) : std::nullopt;
  }
  std::optional<std::uint16_t> word() {  // low byte first
    const auto taken = take(2);
    if (!taken)
      return std::nullopt;
    return static_cast<std::uint16_t>((*taken)[0] | (*taken)[1] << 8);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace huetrace::host
