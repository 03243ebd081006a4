// SPDX-License-Identifier: MIT
#include <png.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/files/replaced_file.h"
#include "host/printer/printout.h"
#include "host/printer/private/palette.h"
#include "host/printer/private/printout_errors.h"

namespace huetrace::printer {
namespace {

// About 500 MB of pixels: a long continuous strip at a high resolution.
constexpr long long max_scaled_pixels = 1LL << 28;

// The most colours a palette PNG can have.
constexpr std::size_t max_palette_colours = 256;

// Bits a pixel for a palette of this many colours.
int palette_bit_depth(std::size_t colours) {
  return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// `count` palette numbers packed `depth` bits each into as many bytes as they need, leftmost
// highest, the last byte filled up with zero bits.
template <int depth>
void pack_bytes(const std::uint16_t* pixel, int count, std::uint8_t* out) {
  constexpr int per_byte = 8 / depth;
  const int whole_bytes = count / per_byte;
  for (int byte = 0; byte < whole_bytes; ++byte, pixel += per_byte) {
    unsigned packed = 0;
    for (int i = 0; i < per_byte; ++i)
      packed = packed << depth | pixel[i];
    out[byte] = static_cast<std::uint8_t>(packed);
  }
  if (const int rest = count - whole_bytes * per_byte; rest != 0) {
    unsigned packed = 0;
    for (int i = 0; i < rest; ++i)
      packed = packed << depth | pixel[i];
    out[whole_bytes] = static_cast<std::uint8_t>(packed << depth * (per_byte - rest));
  }
}

// A row of `count` palette numbers packed as pack_bytes packs them, eight pixels (`depth` whole
// bytes) at a time. Paper is mostly white, which is number 0 where the page shows it: eight white
// pixels are zero bytes at once.
template <int depth>
void pack(const std::uint16_t* pixel, int count, std::uint8_t* out) {
  constexpr int group = 8;
  constexpr int per_byte = 8 / depth;
  int x = 0;
  for (; x + group <= count; x += group, pixel += group, out += depth) {
    std::uint64_t first_four = 0, last_four = 0;
    std::memcpy(&first_four, pixel, sizeof first_four);
    std::memcpy(&last_four, pixel + 4, sizeof last_four);
    if ((first_four | last_four) == 0) {
      std::memset(out, 0, depth);
      continue;
    }
    for (int byte = 0; byte < depth; ++byte) {
      unsigned packed = 0;
      for (int i = 0; i < per_byte; ++i)
        packed = packed << depth | pixel[byte * per_byte + i];
      out[byte] = static_cast<std::uint8_t>(packed);
    }
  }
  pack_bytes<depth>(pixel, count - x, out);
}

// One row of the page as the PNG holds it: palette numbers packed `depth` bits each, or three
// samples a pixel for an RGB PNG (depth 0).
void fill_row(const Page& page, int y, int depth, std::vector<std::uint8_t>& row) {
  const std::uint16_t* pixel = page.pixels.data() + static_cast<std::size_t>(y) * page.width;
  switch (depth) {
    case 1:
      return pack<1>(pixel, page.width, row.data());
    case 2:
      return pack<2>(pixel, page.width, row.data());
    case 4:
      return pack<4>(pixel, page.width, row.data());
    case 8:
      return pack<8>(pixel, page.width, row.data());
    default:
      break;
  }
  for (int x = 0; x < page.width; ++x) {
    const Rgb colour = page.palette[pixel[x]];
    row[3 * x] = colour.red;
    row[3 * x + 1] = colour.green;
    row[3 * x + 2] = colour.blue;
  }
}

struct PngOutput {
  std::vector<std::uint8_t> bytes;
  std::string error;
};

void append_to_output(png_structp png, png_bytep data, png_size_t length) {
  auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
  try {
    output->bytes.insert(output->bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");  // no exception may cross libpng's C frames
  }
}

[[noreturn]] void stop_on_error(png_structp png, png_const_charp message) {
  auto* output = static_cast<PngOutput*>(png_get_error_ptr(png));
  output->error = message;
  png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// libpng's errors come back to its setjmp here; between, nothing is made that needs destroying.
bool write_rows(png_structp png, png_infop info, const Page& page, int depth,
                const std::vector<png_color>& colours, std::vector<std::uint8_t>& row) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(page.width),
               static_cast<png_uint_32>(page.height), depth == 0 ? 8 : depth,
               depth == 0 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (depth != 0) {
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    // Every pixel is a number in the palette: libpng need not look at each again to check it.
    png_set_check_for_invalid_index(png, 0);
  }
  // Speed over the last few per cent of size: mostly white paper compresses well anyway.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_NO_FILTERS);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int y = 0; y < page.height; ++y) {
    fill_row(page, y, depth, row);
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  return true;
}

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

// The output colours of blocks of up to four source pixels met before, by the blocks' colour
// numbers: a table of fixed size where a newer block takes the place of an older one.
class RememberedBlocks {
 public:
  using Key = std::uint64_t;
  static constexpr unsigned max_pixels = 4;

  // The key of a block with `number` at its `place`-th pixel added; blocks of more than
  // max_pixels have none that is used. Each number is stored plus one (a source palette has fewer
  // than 0xFFFF colours), so blocks of different sizes never share a key and 0 is no block.
  static Key add(Key key, unsigned place, std::uint16_t number) {
    return place < max_pixels ? key | (Key{number} + 1) << (16 * place) : key;
  }
  std::optional<std::uint16_t> find(Key key) const {
    const Entry& entry = entries_[slot(key)];
    if (entry.key != key)
      return std::nullopt;
    return entry.number;
  }
  void remember(Key key, std::uint16_t number) { entries_[slot(key)] = Entry{key, number}; }

 private:
  static constexpr int slot_bits = 12;
  static std::size_t slot(Key key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - slot_bits));
  }
  struct Entry {
    Key key = 0;
    std::uint16_t number = 0;
  };
  std::vector<Entry> entries_ = std::vector<Entry>(std::size_t{1} << slot_bits);
};

}  // namespace

PrintoutResult<std::vector<std::uint8_t>> encode_png(const Page& page) {
  const int depth =
      page.palette.size() <= max_palette_colours ? palette_bit_depth(page.palette.size()) : 0;
  std::vector<png_color> colours;
  if (depth != 0) {
    for (const Rgb colour : page.palette)
      colours.push_back(png_color{colour.red, colour.green, colour.blue});
  }
  const std::size_t row_bytes = depth == 0 ? static_cast<std::size_t>(page.width) * 3
                                           : (static_cast<std::size_t>(page.width) * depth + 7) / 8;
  std::vector<std::uint8_t> row(row_bytes);
  PngOutput output;
  // Mostly white paper compresses well: a guess at the size saves most of the growing.
  output.bytes.reserve(row_bytes * static_cast<std::size_t>(page.height) / 16 + 4096);
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, stop_on_error, ignore_warning);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return host::Unexpected(PrintoutError{PrintoutErrorKind::too_large,
                                          "cannot encode the page as PNG: out of memory"});
  }
  png_set_write_fn(png, &output, append_to_output, nullptr);
  const bool written = write_rows(png, info, page, depth, colours, row);
  png_destroy_write_struct(&png, &info);
  if (!written)
    return host::Unexpected(PrintoutError{PrintoutErrorKind::too_large,
                                          "cannot encode the page as PNG: " + output.error});
  return std::move(output.bytes);
}

PrintoutResult<host::Done> write_png(const Page& page, const std::filesystem::path& path) {
  return encode_png(page).and_then(
      [&](const std::vector<std::uint8_t>& png) -> PrintoutResult<host::Done> {
        if (auto replaced = files::replace_file(path, png); !replaced)
          return unwritable(std::move(replaced).error());
        return host::Done{};
      });
}

namespace {

// The scaled page's pixels go to `reused` where the caller gives up the page's own, else to a
// buffer of their own.
PrintoutResult<Page> scale(const Page& page, int dpi, std::vector<std::uint16_t>* reused) {
  if (dpi <= 0)
    return host::Unexpected(PrintoutError{PrintoutErrorKind::invalid_options,
                                          "the resolution must be more than 0 dpi"});
  if (page.width <= 0 || page.height <= 0)
    return host::Unexpected(
        PrintoutError{PrintoutErrorKind::invalid_options, "a page of no pixels cannot be scaled"});
  const auto scaled = [&](int length) {
    return std::max(1, static_cast<int>(static_cast<long long>(length) * dpi / page.dpi));
  };
  Page out{scaled(page.width), scaled(page.height), dpi, {}, {}};
  if (static_cast<long long>(out.width) * out.height > max_scaled_pixels) {
    return host::Unexpected(PrintoutError{PrintoutErrorKind::too_large,
                                          "a page of " + std::to_string(out.width) + " x " +
                                              std::to_string(out.height) + " pixels at " +
                                              std::to_string(dpi) + " dpi is too large to make"});
  }
  const std::size_t out_pixels = static_cast<std::size_t>(out.width) * out.height;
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
    out.pixels.resize(out_pixels);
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
  std::vector<std::pair<int, int>> column_spans(static_cast<std::size_t>(out.width));
  for (int x = 0; x < out.width; ++x)
    column_spans[static_cast<std::size_t>(x)] = source_span(x, page.width, out.width);
  // A printout has few colours and much paper, so the same blocks come again and again: a block
  // of one colour is that colour, found a column at a time, and the colour of a small block of
  // several is remembered by their colour numbers.
  std::vector<std::uint16_t> column_colours(static_cast<std::size_t>(page.width));
  RememberedBlocks blocks;
  // A row is made aside and then stored: row y goes where no row after it reads (they read from
  // source row y + 1 on, each longer than an output row), so the page's own pixels can take it.
  std::vector<std::uint16_t> own_pixels(reused != nullptr ? 0 : out_pixels);
  std::uint16_t* const pixels = reused != nullptr ? reused->data() : own_pixels.data();
  std::vector<std::uint16_t> out_row(static_cast<std::size_t>(out.width));
  for (int y = 0; y < out.height; ++y) {
    std::uint16_t* target = out_row.data();
    const auto [top, bottom] = source_span(y, page.height, out.height);
    const std::uint16_t* band = page.pixels.data() + static_cast<std::size_t>(top) * page.width;
    // Each source column's colour where the band's rows all have the same there, else none: the
    // band's first row itself where its rows are the same (blank paper, mostly).
    const auto row_bytes = static_cast<std::size_t>(page.width) * sizeof(std::uint16_t);
    const std::uint16_t* band_end = band + static_cast<std::size_t>(bottom - top) * page.width;
    const std::uint16_t* row = band + page.width;
    while (row < band_end && std::memcmp(row, band, row_bytes) == 0)
      row += page.width;
    const std::uint16_t* colours = band;
    if (row < band_end) {
      std::copy(band, band + page.width, column_colours.begin());
      for (; row < band_end; row += page.width) {
        for (std::size_t sx = 0; sx < column_colours.size(); ++sx)
          column_colours[sx] = row[sx] == column_colours[sx] ? row[sx] : no_colour;
      }
      colours = column_colours.data();
    }
    // A band of one colour all across, each column like the next.
    if (colours[0] != no_colour &&
        std::memcmp(colours, colours + 1, row_bytes - sizeof(std::uint16_t)) == 0) {
      std::fill_n(pixels + static_cast<std::size_t>(y) * out.width, out.width,
                  kept_colour(colours[0]));
      continue;
    }
    for (std::size_t x = 0; x < column_spans.size(); ++x) {
      const auto [left, right] = column_spans[x];
      const std::uint16_t first = colours[left];
      if (first != no_colour) {
        // The run of columns of this colour, and every pixel that lies inside it.
        int run_end = left + 1;
        while (run_end < page.width && colours[run_end] == first)
          ++run_end;
        if (right <= run_end) {
          const std::uint16_t number = kept_colour(first);
          *target++ = number;
          for (; x + 1 < column_spans.size() && column_spans[x + 1].second <= run_end; ++x)
            *target++ = number;
          continue;
        }
      }
      const unsigned count = static_cast<unsigned>((bottom - top) * (right - left));
      const bool rememberable = count <= RememberedBlocks::max_pixels;
      RememberedBlocks::Key key = 0;
      if (rememberable) {
        unsigned place = 0;
        for (const std::uint16_t* block_row = band + left; block_row < band_end;
             block_row += page.width) {
          for (int sx = 0; sx < right - left; ++sx)
            key = RememberedBlocks::add(key, place++, block_row[sx]);
        }
        if (const auto known = blocks.find(key)) {
          *target++ = *known;
          continue;
        }
      }
      unsigned sums[3] = {0, 0, 0};
      for (const std::uint16_t* block_row = band + left; block_row < band_end;
           block_row += page.width) {
        for (int sx = 0; sx < right - left; ++sx) {
          const Rgb colour = page.palette[block_row[sx]];
          sums[0] += colour.red;
          sums[1] += colour.green;
          sums[2] += colour.blue;
        }
      }
      const auto average = [&](unsigned sum) {
        return static_cast<std::uint8_t>((sum + count / 2) / count);
      };
      const std::uint16_t number =
          palette.number_of(Rgb{average(sums[0]), average(sums[1]), average(sums[2])});
      if (rememberable)
        blocks.remember(key, number);
      *target++ = number;
    }
    std::copy(out_row.begin(), out_row.end(), pixels + static_cast<std::size_t>(y) * out.width);
  }
  if (reused != nullptr) {
    reused->resize(out_pixels);
    out.pixels = std::move(*reused);
  } else {
    out.pixels = std::move(own_pixels);
  }
  out.palette = std::move(palette).take();
  return out;
}

// The palette stops a page of more colours than it numbers.
PrintoutResult<Page> scale_checked(const Page& page, int dpi, std::vector<std::uint16_t>* reused) {
  try {
    return scale(page, dpi, reused);
  } catch (const RenderingStopped& stopped) {
    return host::Unexpected(stopped.error);
  }
}

}  // namespace

PrintoutResult<Page> scale_to_dpi(const Page& page, int dpi) {
  return scale_checked(page, dpi, nullptr);
}

PrintoutResult<Page> scale_to_dpi(Page&& page, int dpi) {
  return scale_checked(page, dpi, &page.pixels);
}

}  // namespace huetrace::printer
