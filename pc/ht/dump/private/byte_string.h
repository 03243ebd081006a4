// SPDX-License-Identifier: MIT
// Fixed printer byte sequences written at compile time from text and single bytes, so that each
// table reads like the bytes it sends.
#pragma once

#include <array>
#include <cstdint>

namespace huetrace {

// Ends every PrinterStrings entry and is never sent.
inline constexpr std::uint8_t string_mark = 0x7F;

constexpr std::size_t text_length(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0')
    ++length;
  return length;
}

template <std::size_t Size>
struct ByteString {
  std::array<std::uint8_t, Size> bytes = {};
  std::size_t length = 0;

  constexpr ByteString& put(std::uint8_t byte) {
    bytes[length++] = byte;
    return *this;
  }
  constexpr ByteString& put(const char* text) {
    while (*text != '\0')
      put(static_cast<std::uint8_t>(*text++));
    return *this;
  }
  constexpr ByteString& repeat(std::uint8_t byte, std::size_t times) {
    for (std::size_t i = 0; i < times; ++i)
      put(byte);
    return *this;
  }
  template <class... Pieces>
  constexpr ByteString& put(std::uint8_t first, Pieces... rest) {
    put(first);
    return put(rest...);
  }
  template <class... Pieces>
  constexpr ByteString& put(const char* first, Pieces... rest) {
    put(first);
    return put(rest...);
  }
  template <std::size_t Other>
  constexpr ByteString& put(const std::array<std::uint8_t, Other>& other) {
    for (std::uint8_t byte : other)
      put(byte);
    return *this;
  }
  // The finished sequence; compiling fails unless it fills the size exactly.
  consteval std::array<std::uint8_t, Size> done() const {
    if (length != Size)
      byte_string_does_not_fill_its_size();
    return bytes;
  }

 private:
  static void byte_string_does_not_fill_its_size();  // never defined: a compile-time failure
};

// A PrinterStrings entry holds its mark only at its end.
template <std::size_t Size>
constexpr bool is_marked_entry(const std::array<std::uint8_t, Size>& entry) {
  for (std::size_t i = 0; i + 1 < Size; ++i) {
    if (entry[i] == string_mark)
      return false;
  }
  return entry[Size - 1] == string_mark;
}

}  // namespace huetrace
