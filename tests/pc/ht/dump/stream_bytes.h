// SPDX-License-Identifier: MIT
// Byte streams written in tests from the printer commands they stand for.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace huetrace::stream {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(std::initializer_list<int> values) {
  return Bytes(values.begin(), values.end());
}
inline Bytes text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}
inline Bytes& operator+=(Bytes& a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Bytes operator+(Bytes a, const Bytes& b) {
  return a += b;
}

inline Bytes select_ink(int n) {
  return bytes({0x1B, 'r', n});
}
inline Bytes skip(int n) {
  return bytes({0x0D, 0x1B, '\\', n & 0xFF, n >> 8});
}
inline Bytes image(int density, int columns) {
  return bytes({0x1B, '*', density, columns & 0xFF, columns >> 8});
}
inline const Bytes cr = bytes({0x0D});
inline const Bytes lf = bytes({0x0A});
inline const Bytes printer_setup = bytes({0x0D, 0x1B, 'x', '1', 0x1B, 'k', '1', 0x1B, 't', '1'});
inline const Bytes text_spacing = bytes({0x1B, '3', 0x1E});
inline const Bytes graphics_spacing = bytes({0x1B, '3', 0x18});
inline const Bytes closing_tail = bytes({0x0D, 0x0A, 0x07, 0x1B, 0x40});

// Where `part` first occurs in `whole`, or npos.
inline std::size_t find(const Bytes& whole, const Bytes& part, std::size_t from = 0) {
  for (std::size_t at = from; at + part.size() <= whole.size(); ++at) {
    if (std::equal(part.begin(), part.end(), whole.begin() + at))
      return at;
  }
  return std::string::npos;
}

// The body of a dump: from its line-spacing command up to the closing block's credit line.
inline Bytes body_of(const Bytes& printed, const Bytes& spacing) {
  const Bytes credit = bytes({0x0D, 0x1B, 'r', '0', 'P'});
  const std::size_t start = find(printed, spacing);
  std::size_t closing = std::string::npos;
  for (std::size_t at = start; at != std::string::npos; at = find(printed, credit, at + 1)) {
    closing = at;
  }
  if (start == std::string::npos || closing == start)
    return {};
  return Bytes(printed.begin() + start, printed.begin() + closing);
}

inline bool ends_with(const Bytes& whole, const Bytes& part) {
  return whole.size() >= part.size() && std::equal(part.rbegin(), part.rend(), whole.rbegin());
}

}  // namespace huetrace::stream
