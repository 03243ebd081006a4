// SPDX-License-Identifier: MIT
// The tests' own reading of an ESC/P byte stream: a splitter into commands, and a page of dots as
// a 24-pin printer would place them, so that streams are judged by what they print.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace huetrace::escp {

inline constexpr std::uint8_t esc = 0x1B;

// One command: `code` is the letter after ESC (0 for a plain byte, held in `byte`); `args` are the
// command's fixed parameters and `data` a bit image's column bytes.
struct Command {
  std::uint8_t code = 0;
  std::uint8_t byte = 0;
  std::vector<std::uint8_t> args;
  std::vector<std::uint8_t> data;

  bool is_plain(std::uint8_t b) const { return code == 0 && byte == b; }
  bool is(std::uint8_t letter) const { return code == letter; }
  // nL + 256 x nH of an ESC \ or ESC * command.
  int count() const;
};

// Fails the calling test on a command the dump never sends or a command cut short.
std::vector<Command> split(std::span<const std::uint8_t> stream);

// The dots a stream puts on paper: x in 1/180 inch from the left margin, y in 1/180 inch from the
// first line; a LF moves `line_spacing` 1/180 inch until an ESC 3 changes it.
struct Page {
  std::set<std::tuple<int, int, int>> dots;  // ink, x, y
  int line_feeds = 0;
  int image_lines = 0;

  bool has(int ink, int x, int y) const { return dots.count({ink, x, y}) != 0; }
  // Every dot of one ink, as (x, y).
  std::set<std::pair<int, int>> of_ink(int ink) const;
};

Page print(const std::vector<Command>& commands, int line_spacing);

}  // namespace huetrace::escp
