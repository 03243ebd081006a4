// SPDX-License-Identifier: MIT
// A screen string put together at run time (a box row, an option line with its value) in a fixed
// buffer, for the screen writer. Anything past the buffer's end is left off, never written past it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pc/common/screen/screen_text.h"

namespace huetrace {

class ScreenLine {
 public:
  static constexpr std::size_t capacity = 128;

  template <std::size_t N>
  ScreenLine& add(const ScreenText<N>& text) {
    for (std::uint8_t byte : text.bytes)
      add_byte(byte);
    return *this;
  }
  // A NUL-terminated text.
  ScreenLine& add(const char* text) {
    while (*text != '\0')
      add_byte(static_cast<std::uint8_t>(*text++));
    return *this;
  }
  ScreenLine& add_character(std::uint8_t character) {
    add_byte(character);
    return *this;
  }
  // printf's %d, or %-Nd with `width`: the number, then spaces up to `width` characters.
  ScreenLine& add_decimal(int value, std::size_t width = 0) {
    const std::size_t start = size_;
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    if (value < 0)
      add_byte('-');
    std::array<std::uint8_t, 10> digits = {};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<std::uint8_t>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0)
      add_byte(digits[--count]);
    while (size_ - start < width)
      add_byte(' ');
    return *this;
  }

  operator std::span<const std::uint8_t>() const { return {bytes_.data(), size_}; }

 private:
  void add_byte(std::uint8_t byte) {
    if (size_ < capacity)
      bytes_[size_++] = byte;
  }

  std::array<std::uint8_t, capacity> bytes_ = {};
  std::size_t size_ = 0;
};

}  // namespace huetrace
