// SPDX-License-Identifier: MIT
#include "host/printer/private/paper.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

#include "host/printer/private/glyphs.h"

namespace huetrace::printer {
namespace {

// What each ribbon colour leaves on white paper; ink over ink multiplies these.
constexpr std::array<Rgb, 7> ink_colours = {{
    {40, 40, 45},    // black
    {205, 40, 125},  // magenta
    {20, 150, 215},  // cyan
    {105, 55, 155},  // violet
    {250, 215, 10},  // yellow
    {240, 135, 30},  // orange
    {35, 150, 65},   // green
}};

std::uint8_t through(std::uint8_t paper, std::uint8_t ink) {
  return static_cast<std::uint8_t>((paper * ink + 127) / 255);
}

constexpr std::uint16_t white = 0;

}  // namespace

Rgb Page::pixel(int x, int y) const {
  if (x < 0 || x >= width || y < 0 || y >= height) {
    throw std::out_of_range("no pixel " + std::to_string(x) + "," + std::to_string(y) +
                            " on a page of " + std::to_string(width) + "x" +
                            std::to_string(height));
  }
  return palette[pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)]];
}

std::vector<std::uint8_t> Page::rgb() const {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(pixels.size() * 3);
  for (const std::uint16_t number : pixels) {
    const Rgb colour = palette[number];
    bytes.insert(bytes.end(), {colour.red, colour.green, colour.blue});
  }
  return bytes;
}

Paper::Paper(int width, int page_rows)
    : width_(width),
      // A line of text or a band across the cut reaches below the page by less than a cell.
      page_pixels_(page_rows == 0 ? 0
                                  : static_cast<std::size_t>(page_rows + cell_height) *
                                        static_cast<std::size_t>(width)) {
  number_of(Rgb{});
}

std::uint16_t Paper::number_of(Rgb colour) {
  const std::uint16_t number = palette_.number_of(colour);
  if (number == mixes_.size()) {
    mixes_.emplace_back().fill(no_colour);
    covered_.push_back(0);
  }
  return number;
}

std::uint16_t Paper::new_mix(std::uint16_t colour, std::size_t ink) {
  const Rgb paper = palette_.colours()[colour];
  const Rgb left{through(paper.red, ink_colours[ink].red),
                 through(paper.green, ink_colours[ink].green),
                 through(paper.blue, ink_colours[ink].blue)};
  const std::uint16_t number = number_of(left);
  mixes_[colour][ink] = number;
  covered_[colour] = 1;
  return number;
}

void Paper::grow(std::size_t pixels) {
  // Room for a page at once, and doubling beyond it, keeps a long strip from copying its paper at
  // every band.
  if (pixels > colours_.capacity()) {
    colours_.reserve(std::max({pixels, colours_.capacity() * 2, page_pixels_}));
  }
  colours_.resize(pixels);  // white
}

void Paper::print(int x, long long y, int width, int height, Ink ink) {
  const int left = std::max(x, 0);
  const int right = std::min(x + width, width_);
  const long long top = std::max(y, top_);
  const long long bottom = y + height;
  if (left >= right || top >= bottom) {
    return;
  }
  reach(bottom);
  const auto row_pixels = static_cast<std::size_t>(width_);
  const auto ink_number = static_cast<std::size_t>(ink);
  for (long long row = top; row < bottom; ++row) {
    std::uint16_t* pixel = colours_.data() + static_cast<std::size_t>(row - top_) * row_pixels +
                           static_cast<std::size_t>(left);
    for (int column = left; column < right; ++column, ++pixel) {
      *pixel = mixed(*pixel, ink_number);
    }
  }
  inked_rows_ = std::max(inked_rows_, bottom);
}

void Paper::print_pins(int x, long long top, std::uint32_t pins, int pin_count, int rows_per_pin,
                       Ink ink) {
  if (pins == 0 || x < 0 || x >= width_) {
    return;
  }
  const long long bottom =
      top + static_cast<long long>(pin_count - std::countr_zero(pins)) * rows_per_pin;
  if (bottom <= top_) {
    return;
  }
  reach(bottom);
  const auto row_pixels = static_cast<std::size_t>(width_);
  const auto ink_number = static_cast<std::size_t>(ink);
  const auto rows_apart = static_cast<std::size_t>(rows_per_pin) * row_pixels;
  if (top < top_) {
    // The column reaches above what was torn off: the rows still on the paper, one at a time.
    for (std::uint32_t bits = pins; bits != 0; bits &= bits - 1) {
      const long long first =
          top + static_cast<long long>(pin_count - 1 - std::countr_zero(bits)) * rows_per_pin;
      for (long long row = std::max(first, top_); row < first + rows_per_pin; ++row) {
        std::uint16_t& pixel = colours_[static_cast<std::size_t>(row - top_) * row_pixels +
                                        static_cast<std::size_t>(x)];
        pixel = mixed(pixel, ink_number);
      }
    }
  } else {
    std::uint16_t* const top_pin = colours_.data() +
                                   static_cast<std::size_t>(top - top_) * row_pixels +
                                   static_cast<std::size_t>(x);
    for (std::uint32_t bits = pins; bits != 0; bits &= bits - 1) {
      const auto pin = static_cast<std::size_t>(pin_count - 1 - std::countr_zero(bits));
      std::uint16_t* pixel = top_pin + pin * rows_apart;
      for (int row = 0; row < rows_per_pin; ++row, pixel += row_pixels) {
        *pixel = mixed(*pixel, ink_number);
      }
    }
  }
  inked_rows_ = std::max(inked_rows_, bottom);
}

void Paper::keep_only_shown_colours(Page& page, bool any_may_be_gone) const {
  const std::size_t count = page.palette.size();
  // A colour shows on the page unless an ink has gone over it since it was made, or it may be
  // only below the cut; white shows unless the whole page is inked.
  std::vector<std::uint8_t> unsure =
      any_may_be_gone ? std::vector<std::uint8_t>(count, 1)
                      : std::vector<std::uint8_t>(covered_.begin(), covered_.begin() + count);
  unsure[white] = 0;
  const bool white_sure =
      std::find(page.pixels.begin(), page.pixels.end(), white) != page.pixels.end();
  if (white_sure && std::find(unsure.begin(), unsure.end(), 1) == unsure.end()) {
    return;
  }
  std::vector<std::uint8_t> shown(count, 0);
  for (const std::uint16_t colour : page.pixels) {
    shown[colour] = 1;
  }
  std::vector<std::uint16_t> number(count, no_colour);
  std::vector<Rgb> palette;
  for (std::size_t colour = 0; colour < count; ++colour) {
    if (shown[colour] != 0) {
      number[colour] = static_cast<std::uint16_t>(palette.size());
      palette.push_back(page.palette[colour]);
    }
  }
  if (palette.size() == count) {
    return;
  }
  for (std::uint16_t& colour : page.pixels) {
    colour = number[colour];
  }
  page.palette = std::move(palette);
}

Page Paper::tear_off(int rows) {
  const auto row_pixels = static_cast<std::size_t>(width_);
  const std::size_t kept_rows = colours_.size() / row_pixels;
  const std::size_t on_page = std::min(static_cast<std::size_t>(rows), kept_rows);
  // What was printed below the page (the lower rows of a line across the cut) stays on the paper.
  const auto page_end = colours_.begin() + static_cast<std::ptrdiff_t>(on_page * row_pixels);
  std::vector<std::uint16_t> below(page_end, colours_.end());
  colours_.erase(page_end, colours_.end());
  Page page{width_, rows, dots_per_inch, palette_.colours(), std::move(colours_)};
  page.pixels.resize(static_cast<std::size_t>(rows) * row_pixels);  // white
  keep_only_shown_colours(page, !below.empty());

  // The paper below starts a palette of its own, with the colours it shows.
  const std::vector<Rgb> colours = std::move(palette_).take();
  palette_ = Palette();
  mixes_.clear();
  covered_.clear();
  number_of(Rgb{});
  std::vector<std::uint16_t> number(colours.size(), no_colour);
  for (std::uint16_t& colour : below) {
    std::uint16_t& renumbered = number[colour];
    if (renumbered == no_colour) {
      renumbered = number_of(colours[colour]);
    }
    colour = renumbered;
  }
  colours_ = std::move(below);
  top_ += rows;
  return page;
}

}  // namespace huetrace::printer
