#include "printer/private/paper.h"

#include <algorithm>
#include <stdexcept>
#include <string>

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

Paper::Paper(int width) : width_(width) {
  palette_.number_of(Rgb{});
  mixes_.emplace_back().fill(no_colour);
}

std::uint16_t Paper::mixed(std::uint16_t colour, std::size_t ink) {
  if (const std::uint16_t known = mixes_[colour][ink]; known != no_colour) {
    return known;
  }
  const Rgb paper = palette_.colours()[colour];
  const Rgb left{through(paper.red, ink_colours[ink].red),
                 through(paper.green, ink_colours[ink].green),
                 through(paper.blue, ink_colours[ink].blue)};
  const std::uint16_t number = palette_.number_of(left);
  if (number == mixes_.size()) {
    mixes_.emplace_back().fill(no_colour);
  }
  mixes_[colour][ink] = number;
  return number;
}

void Paper::print(int x, long long y, int width, int height, Ink ink) {
  const int left = std::max(x, 0);
  const int right = std::min(x + width, width_);
  const long long top = std::max(y, top_);
  const long long bottom = y + height;
  if (left >= right || top >= bottom) {
    return;
  }
  const auto row_pixels = static_cast<std::size_t>(width_);
  const std::size_t needed = static_cast<std::size_t>(bottom - top_) * row_pixels;
  if (colours_.size() < needed) {
    // Doubling keeps a long strip from copying its paper at every band.
    if (needed > colours_.capacity()) {
      colours_.reserve(std::max(needed, colours_.capacity() * 2));
    }
    colours_.resize(needed, white);
  }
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

Page Paper::tear_off(int rows) {
  const auto row_pixels = static_cast<std::size_t>(width_);
  const std::size_t kept_rows = colours_.size() / row_pixels;
  const std::size_t on_page = std::min(static_cast<std::size_t>(rows), kept_rows);
  Page page{width_, rows, dots_per_inch, {}, {}};
  page.pixels.resize(static_cast<std::size_t>(rows) * row_pixels);
  // The page numbers its own colours, in the order they come, so that its palette holds only
  // what it shows.
  std::vector<std::uint16_t> page_number(palette_.colours().size(), no_colour);
  const auto number_on_page = [&](std::uint16_t colour) {
    std::uint16_t& number = page_number[colour];
    if (number == no_colour) {
      number = static_cast<std::uint16_t>(page.palette.size());
      page.palette.push_back(palette_.colours()[colour]);
    }
    return number;
  };
  const auto page_end = colours_.begin() + static_cast<std::ptrdiff_t>(on_page * row_pixels);
  std::uint16_t* out = page.pixels.data();
  for (auto in = colours_.begin(); in != page_end; ++in) {
    *out++ = number_on_page(*in);
  }
  if (on_page < static_cast<std::size_t>(rows)) {
    std::fill(out, page.pixels.data() + page.pixels.size(), number_on_page(white));
  }
  // What was printed below the page (the lower rows of a line across the cut) stays on the paper.
  colours_.erase(colours_.begin(), page_end);
  top_ += rows;
  return page;
}

}  // namespace huetrace::printer
