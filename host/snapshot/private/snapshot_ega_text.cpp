// SPDX-License-Identifier: MIT
#include "host/snapshot/private/snapshot_ega_text.h"

#include <array>
#include <optional>
#include <set>

namespace huetrace::host {
namespace {

constexpr std::uint32_t cell_width = 8;
constexpr std::uint32_t cell_height = 14;
constexpr std::uint32_t screen_columns = 80;
constexpr std::uint32_t screen_rows = 25;

// Enough letters for a prompt and a short command; a screen with less text tells too little.
constexpr std::size_t fewest_letters_in_words = 20;
// A font's letters differ; a pattern repeated cell after cell is graphics.
constexpr std::size_t fewest_letter_shapes = 8;
// Of the cells in two colours, at least one in this many are letters in words: text screens have
// boxes, shades and blocks too, which fill their cells to the edges.
constexpr std::size_t letters_share = 4;

// A cell's pixels in the colour that is not its background, one byte a row, leftmost pixel in
// the high bit: the way a font stores a character.
using CellInk = std::array<std::uint8_t, cell_height>;
constexpr std::uint8_t leftmost_pixel = 0x80;
constexpr std::uint8_t rightmost_pixel = 0x01;

enum class CellLook { one_colour, letter, other_two_colours, more_colours };

struct ReadCell {
  CellLook look = CellLook::one_colour;
  CellInk ink{};
};

// The background is the colour of the cell's top right pixel, which no letter touches.
ReadCell read_cell(std::span<const std::uint32_t> pixels, std::uint32_t width, std::uint32_t left,
                   std::uint32_t top) {
  const auto colour_at = [&](std::uint32_t x, std::uint32_t y) {
    return pixels[std::size_t{top + y} * width + left + x];
  };
  const std::uint32_t background = colour_at(cell_width - 1, 0);
  std::optional<std::uint32_t> foreground;
  ReadCell cell;
  for (std::uint32_t y = 0; y < cell_height; ++y) {
    for (std::uint32_t x = 0; x < cell_width; ++x) {
      const std::uint32_t colour = colour_at(x, y);
      if (colour == background)
        continue;
      if (foreground && *foreground != colour)
        return {CellLook::more_colours, {}};
      foreground = colour;
      cell.ink[y] |= static_cast<std::uint8_t>(leftmost_pixel >> x);
    }
  }
  if (!foreground)
    return cell;
  bool clear_of_the_edges = cell.ink.front() == 0 && cell.ink.back() == 0;
  for (const std::uint8_t row : cell.ink)
    clear_of_the_edges = clear_of_the_edges && (row & rightmost_pixel) == 0;
  cell.look = clear_of_the_edges ? CellLook::letter : CellLook::other_two_colours;
  return cell;
}

}  // namespace

bool looks_like_ega_text(std::span<const std::uint32_t> pixels, std::uint32_t width,
                         std::uint32_t height) {
  if (width != screen_columns * cell_width || height != screen_rows * cell_height ||
      pixels.size() != std::size_t{width} * height) {
    return false;
  }
  std::size_t two_colour_cells = 0;
  std::size_t letters_in_words = 0;
  std::set<CellInk> letter_shapes;
  for (std::uint32_t row = 0; row < screen_rows; ++row) {
    std::array<bool, screen_columns> letter{};
    for (std::uint32_t column = 0; column < screen_columns; ++column) {
      const ReadCell cell = read_cell(pixels, width, column * cell_width, row * cell_height);
      if (cell.look == CellLook::more_colours)
        return false;
      if (cell.look == CellLook::one_colour)
        continue;
      ++two_colour_cells;
      if (cell.look == CellLook::letter) {
        letter[column] = true;
        letter_shapes.insert(cell.ink);
      }
    }
    for (std::uint32_t column = 0; column < screen_columns; ++column) {
      const bool beside_a_letter =
          (column > 0 && letter[column - 1]) || (column + 1 < screen_columns && letter[column + 1]);
      if (letter[column] && beside_a_letter)
        ++letters_in_words;
    }
  }
  return letters_in_words >= fewest_letters_in_words &&
         letters_in_words * letters_share >= two_colour_cells &&
         letter_shapes.size() >= fewest_letter_shapes;
}

}  // namespace huetrace::host
