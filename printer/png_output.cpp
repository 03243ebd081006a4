#include <png.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/replaced_file.h"
#include "printer/printout.h"
#include "printer/private/palette.h"

namespace huetrace::printer {
namespace {

// About 500 MB of pixels: a long continuous strip at a high resolution.
constexpr long long max_scaled_pixels = 1LL << 28;

// The most colours a palette PNG can have.
constexpr std::size_t max_palette_colours = 256;

// Where the centres of the pixels of an enlarged line fall: the dot of the source line each is in,
// and how far from that dot's centre, in dots.
struct PixelCentre {
  int dot = 0;
  double off_centre = 0;
};
std::vector<PixelCentre> pixel_centres(int out_length, int source_length) {
  std::vector<PixelCentre> centres(static_cast<std::size_t>(out_length));
  for (int index = 0; index < out_length; ++index) {
    const double at = (index + 0.5) * source_length / out_length;
    const int dot = std::min(static_cast<int>(at), source_length - 1);
    centres[static_cast<std::size_t>(index)] = {dot, at - dot - 0.5};
  }
  return centres;
}

// Each dot of `page` as a disc as wide as a dot: a pixel of `out` takes the colour of the dot its
// centre falls in, or `paper` in the corners the disc leaves.
template <typename KeptColour>
void enlarge_as_pin_dots(const Page& page, Page& out, KeptColour& kept_colour,
                         std::uint16_t paper) {
  constexpr double radius_squared = 0.25;
  const std::vector<PixelCentre> columns = pixel_centres(out.width, page.width);
  const std::vector<PixelCentre> rows = pixel_centres(out.height, page.height);
  std::uint16_t* target = out.pixels.data();
  for (const PixelCentre row : rows) {
    const std::uint16_t* source =
        page.pixels.data() + static_cast<std::size_t>(row.dot) * page.width;
    for (const PixelCentre column : columns) {
      const bool on_the_dot =
          column.off_centre * column.off_centre + row.off_centre * row.off_centre <= radius_squared;
      *target++ = on_the_dot ? kept_colour(source[column.dot]) : paper;
    }
  }
}

}  // namespace

std::vector<std::uint8_t> encode_png(const Page& page) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(page.width);
  image.height = static_cast<png_uint_32>(page.height);
  image.flags = PNG_IMAGE_FLAG_FAST;
  // A palette of up to 256 colours takes a byte a pixel here; libpng packs it into as few bits as
  // the number of colours needs.
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> colour_map;
  if (page.palette.size() <= max_palette_colours) {
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(page.palette.size());
    for (const Rgb colour : page.palette) {
      colour_map.insert(colour_map.end(), {colour.red, colour.green, colour.blue});
    }
    pixels.resize(page.pixels.size());
    std::copy(page.pixels.begin(), page.pixels.end(), pixels.begin());
  } else {
    image.format = PNG_FORMAT_RGB;
    pixels = page.rgb();
  }
  // Mostly white paper compresses well: a guess at the size usually saves the pass that measures.
  std::vector<std::uint8_t> png(pixels.size() / 16 + 4096);
  for (int attempt = 0; attempt < 2; ++attempt) {
    png_alloc_size_t size = png.size();
    if (png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0,
                                  colour_map.empty() ? nullptr : colour_map.data())) {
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
  Page out{scaled(page.width), scaled(page.height), dpi, {}, {}};
  if (static_cast<long long>(out.width) * out.height > max_scaled_pixels) {
    throw std::length_error("a page of " + std::to_string(out.width) + " x " +
                            std::to_string(out.height) + " pixels at " + std::to_string(dpi) +
                            " dpi is too large to make");
  }
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  Palette palette;
  // A pixel that covers one source pixel keeps its colour: numbered once per source colour.
  std::vector<std::uint16_t> kept(page.palette.size(), no_colour);
  const auto kept_colour = [&](std::uint16_t source) {
    std::uint16_t& number = kept[source];
    if (number == no_colour) {
      number = palette.number_of(page.palette[source]);
    }
    return number;
  };
  if (dpi > page.dpi) {
    enlarge_as_pin_dots(page, out, kept_colour, palette.number_of(Rgb{}));
    out.palette = std::move(palette).take();
    return out;
  }
  // Each output pixel averages the source pixels it covers.
  const auto source_span = [&](int index, int source_length, int out_length) {
    const int from = static_cast<int>(static_cast<long long>(index) * source_length / out_length);
    const int to = static_cast<int>(static_cast<long long>(index + 1) * source_length / out_length);
    return std::pair{from, std::max(to, from + 1)};
  };
  std::uint16_t* target = out.pixels.data();
  for (int y = 0; y < out.height; ++y) {
    const auto [top, bottom] = source_span(y, page.height, out.height);
    for (int x = 0; x < out.width; ++x) {
      const auto [left, right] = source_span(x, page.width, out.width);
      const std::uint16_t* row =
          page.pixels.data() + static_cast<std::size_t>(top) * page.width + left;
      const unsigned count = static_cast<unsigned>((bottom - top) * (right - left));
      if (count == 1) {
        *target++ = kept_colour(*row);
        continue;
      }
      unsigned sums[3] = {0, 0, 0};
      for (int sy = top; sy < bottom; ++sy, row += page.width) {
        for (int sx = 0; sx < right - left; ++sx) {
          const Rgb colour = page.palette[row[sx]];
          sums[0] += colour.red;
          sums[1] += colour.green;
          sums[2] += colour.blue;
        }
      }
      const auto average = [&](unsigned sum) {
        return static_cast<std::uint8_t>((sum + count / 2) / count);
      };
      *target++ = palette.number_of(Rgb{average(sums[0]), average(sums[1]), average(sums[2])});
    }
  }
  out.palette = std::move(palette).take();
  return out;
}

}  // namespace huetrace::printer
