#include "printer/private/paper.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace huetrace::printer {
namespace {

constexpr int bytes_per_pixel = 3;

std::uint8_t through(std::uint8_t paper, std::uint8_t ink) {
  return static_cast<std::uint8_t>((paper * ink + 127) / 255);
}

}  // namespace

Rgb Page::pixel(int x, int y) const {
  if (x < 0 || x >= width || y < 0 || y >= height) {
    throw std::out_of_range("no pixel " + std::to_string(x) + "," + std::to_string(y) +
                            " on a page of " + std::to_string(width) + "x" +
                            std::to_string(height));
  }
  const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)) *
                  bytes_per_pixel;
  return Rgb{rgb[at], rgb[at + 1], rgb[at + 2]};
}

Paper::Paper(int width, int limit_rows) : width_(width), limit_rows_(limit_rows) {}

void Paper::print(int x, int y, int width, int height, Rgb ink) {
  const int left = std::max(x, 0);
  const int right = std::min(x + width, width_);
  const int top = std::max(y, 0);
  int bottom = y + height;
  if (bottom > limit_rows_) {
    ran_out_ = true;
    bottom = limit_rows_;
  }
  if (left >= right || top >= bottom) {
    return;
  }
  const std::size_t row_bytes = static_cast<std::size_t>(width_) * bytes_per_pixel;
  const std::size_t needed = static_cast<std::size_t>(bottom) * row_bytes;
  if (rgb_.size() < needed) {
    // Doubling keeps a long printout from copying its paper at every band.
    if (needed > rgb_.capacity()) {
      rgb_.reserve(std::max(needed, rgb_.capacity() * 2));
    }
    rgb_.resize(needed, 255);
  }
  for (int row = top; row < bottom; ++row) {
    std::uint8_t* pixel = rgb_.data() + static_cast<std::size_t>(row) * row_bytes +
                          static_cast<std::size_t>(left) * bytes_per_pixel;
    for (int column = left; column < right; ++column, pixel += bytes_per_pixel) {
      pixel[0] = through(pixel[0], ink.red);
      pixel[1] = through(pixel[1], ink.green);
      pixel[2] = through(pixel[2], ink.blue);
    }
  }
  inked_rows_ = std::max(inked_rows_, bottom);
}

std::vector<Page> Paper::cut(int page_rows, int fed_rows, int blank_strip_rows) const {
  const int length = std::min(std::max(inked_rows_, fed_rows), limit_rows_);
  const std::size_t row_bytes = static_cast<std::size_t>(width_) * bytes_per_pixel;
  const std::size_t printed_rows = rgb_.size() / row_bytes;
  auto page_from = [&](int first_row, int rows) {
    Page page{width_, rows, dots_per_inch, std::vector<std::uint8_t>(rows * row_bytes, 255)};
    const auto from = std::min(static_cast<std::size_t>(first_row), printed_rows);
    const auto to = std::min(static_cast<std::size_t>(first_row + rows), printed_rows);
    std::copy(rgb_.begin() + static_cast<std::ptrdiff_t>(from * row_bytes),
              rgb_.begin() + static_cast<std::ptrdiff_t>(to * row_bytes), page.rgb.begin());
    return page;
  };
  std::vector<Page> pages;
  if (page_rows == 0) {
    pages.push_back(page_from(0, length > 0 ? length : blank_strip_rows));
    return pages;
  }
  const int count = std::max(1, (length + page_rows - 1) / page_rows);
  for (int index = 0; index < count; ++index) {
    pages.push_back(page_from(index * page_rows, page_rows));
  }
  return pages;
}

}  // namespace huetrace::printer
