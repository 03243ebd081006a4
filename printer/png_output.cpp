#include <png.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "files/replaced_file.h"
#include "printer/printout.h"

namespace huetrace::printer {
namespace {

// About 800 MB of pixels: a long continuous strip at a high resolution.
constexpr long long max_scaled_pixels = 1LL << 28;

}  // namespace

std::vector<std::uint8_t> encode_png(const Page& page) {
  // Mostly white paper compresses well: a guess at the size usually saves the pass that measures.
  const std::size_t raw_bytes = page.rgb.size();
  std::vector<std::uint8_t> png(raw_bytes / 16 + 4096);
  for (int attempt = 0; attempt < 2; ++attempt) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(page.width);
    image.height = static_cast<png_uint_32>(page.height);
    image.format = PNG_FORMAT_RGB;
    image.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = png.size();
    if (png_image_write_to_memory(&image, png.data(), &size, 0, page.rgb.data(), 0, nullptr)) {
      png.resize(size);
      return png;
    }
    if (size <= png.size()) {
      throw std::runtime_error(std::string("cannot encode the page as PNG: ") + image.message);
    }
    png.resize(size);  // too small: now the size is known
  }
  throw std::runtime_error("cannot encode the page as PNG: its size kept growing");
}

void write_png(const Page& page, const std::filesystem::path& path) {
  if (const auto error = files::replace_file(path, encode_png(page)))
    throw std::runtime_error(*error);
}

Page scale_to_dpi(const Page& page, int dpi) {
  if (dpi <= 0) {
    throw std::invalid_argument("the resolution must be more than 0 dpi");
  }
  const auto scaled = [&](int length) {
    return std::max(1, static_cast<int>(static_cast<long long>(length) * dpi / page.dpi));
  };
  Page out{scaled(page.width), scaled(page.height), dpi, {}};
  if (static_cast<long long>(out.width) * out.height > max_scaled_pixels) {
    throw std::length_error("a page of " + std::to_string(out.width) + " x " +
                            std::to_string(out.height) + " pixels at " + std::to_string(dpi) +
                            " dpi is too large to make");
  }
  out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
  // Each output pixel averages the source pixels it covers; enlarging repeats them.
  const auto source_span = [&](int index, int source_length, int out_length) {
    const int from = static_cast<int>(static_cast<long long>(index) * source_length / out_length);
    const int to = static_cast<int>(static_cast<long long>(index + 1) * source_length / out_length);
    return std::pair{from, std::max(to, from + 1)};
  };
  std::uint8_t* target = out.rgb.data();
  for (int y = 0; y < out.height; ++y) {
    const auto [top, bottom] = source_span(y, page.height, out.height);
    for (int x = 0; x < out.width; ++x) {
      const auto [left, right] = source_span(x, page.width, out.width);
      unsigned sums[3] = {0, 0, 0};
      for (int sy = top; sy < bottom; ++sy) {
        const std::uint8_t* source =
            page.rgb.data() + (static_cast<std::size_t>(sy) * page.width + left) * 3;
        for (int sx = left; sx < right; ++sx, source += 3) {
          sums[0] += source[0];
          sums[1] += source[1];
          sums[2] += source[2];
        }
      }
      const unsigned count = static_cast<unsigned>((bottom - top) * (right - left));
      for (unsigned sum : sums) {
        *target++ = static_cast<std::uint8_t>((sum + count / 2) / count);
      }
    }
  }
  return out;
}

}  // namespace huetrace::printer
