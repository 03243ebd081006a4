// SPDX-License-Identifier: MIT
// Streams built by hand from the ESC/P rules, and looks at the paper they print.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "host/printer/printout.h"

namespace huetrace::printer::testing {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t esc = 0x1B;
inline constexpr std::uint8_t cr = 0x0D;
inline constexpr std::uint8_t lf = 0x0A;
inline constexpr std::uint8_t bs = 0x08;

inline Bytes bytes(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) {
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}
inline Bytes text(std::string_view characters) {
  return {characters.begin(), characters.end()};
}
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) {
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// ESC * m with the given columns of three bytes each.
inline Bytes bit_image(int density, const std::vector<std::array<std::uint8_t, 3>>& columns) {
  Bytes out = bytes({esc, '*', density, static_cast<int>(columns.size() % 256),
                     static_cast<int>(columns.size() / 256)});
  for (const auto& column : columns) {
    out.insert(out.end(), column.begin(), column.end());
  }
  return out;
}
inline const std::array<std::uint8_t, 3> all_pins = {0xFF, 0xFF, 0xFF};
inline const std::array<std::uint8_t, 3> no_pins = {0, 0, 0};

inline Printout print(const Bytes& stream, PageOptions options = {}) {
  return render_stream(stream, options).value();
}
// The printout as one strip, so that rows count from the top of the paper.
inline Page strip(const Bytes& stream, PageOptions options = {}) {
  options.page_length_inches.reset();
  return render_stream(stream, options).value().pages.at(0);
}

// Paper beyond the end of a strip is blank.
inline bool inked(const Page& page, int x, int y) {
  return y < page.height && page.pixel(x, y) != Rgb{};
}
inline int darkness(Rgb colour) {
  return 3 * 255 - colour.red - colour.green - colour.blue;
}

// The columns of row y, or the rows of column x, that carry ink.
inline std::vector<int> inked_columns(const Page& page, int y, int from = 0, int to = -1) {
  std::vector<int> columns;
  for (int x = from; x < (to < 0 ? page.width : to); ++x) {
    if (inked(page, x, y)) {
      columns.push_back(x);
    }
  }
  return columns;
}
inline std::vector<int> inked_rows(const Page& page, int x, int from = 0, int to = -1) {
  std::vector<int> rows;
  for (int y = from; y < std::min(to < 0 ? page.height : to, page.height); ++y) {
    if (inked(page, x, y)) {
      rows.push_back(y);
    }
  }
  return rows;
}

}  // namespace huetrace::printer::testing
