// SPDX-License-Identifier: MIT
// htview's work for one page against libpng alone: the 640x350 EGA sample printed at
// magnification 2 (the default settings) is one 8 x 11 inch page at 180 dpi, 1440 x 1980 dots of
// a few colours. "htview_page" renders the stream and writes the page as htview does;
// "libpng_page" is libpng's own encoder on the same page, already in the same pixel format (a
// palette PNG of the same bit depth, rows packed, the fast settings of libpng's simplified writer).
// Their ratio is the figure to read (bench/README). htview also tells libpng not to check each
// pixel's palette number, which libpng otherwise does row by row: "libpng_page_unchecked" is
// libpng with that setting too, which htview can never beat.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "host/printer/printout.h"
#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_print.h"
#include "pc/common/settings/settings_block.h"

namespace huetrace {
namespace {

class CollectingSink : public PrinterSink {
 public:
  bool take(std::uint8_t byte) override {
    bytes.push_back(byte);
    return true;
  }
  std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> ega_sample_stream() {
  const auto snapshot =
      host::load_snapshot_file(std::string(HUETRACE_SAMPLES_PATH) + "/ega640x350.png", {});
  if (!snapshot)
    throw std::runtime_error(snapshot.error().message());
  CollectingSink sink;
  host::print_snapshot(*snapshot, builtin_block, sink, ClockKind::virtual_time);
  return sink.bytes;
}

const printer::Page& ega_sample_page() {
  static const printer::Page page =
      printer::render_stream(ega_sample_stream(), {}).value().pages.at(0);
  return page;
}

// As libpng's simplified writer chooses for a colour map of this many entries.
int palette_bit_depth(std::size_t colours) {
  return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// The page's rows with its palette numbers packed to `depth` bits, leftmost pixel highest.
std::vector<std::vector<std::uint8_t>> packed_rows(const printer::Page& page, int depth) {
  std::vector<std::vector<std::uint8_t>> rows(static_cast<std::size_t>(page.height));
  const int per_byte = 8 / depth;
  for (int y = 0; y < page.height; ++y) {
    auto& row = rows[static_cast<std::size_t>(y)];
    row.assign(static_cast<std::size_t>((page.width + per_byte - 1) / per_byte), 0);
    for (int x = 0; x < page.width; ++x) {
      const unsigned index = page.pixels[static_cast<std::size_t>(y) * page.width + x];
      const int shift = 8 - depth * (x % per_byte + 1);
      row[static_cast<std::size_t>(x / per_byte)] |= static_cast<std::uint8_t>(index << shift);
    }
  }
  return rows;
}

void append_to(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

std::vector<std::uint8_t> libpng_encode(const printer::Page& page, int depth,
                                        std::vector<std::vector<std::uint8_t>>& rows,
                                        bool check_indexes) {
  std::vector<std::uint8_t> out;
  out.reserve(rows.size() * rows[0].size() / 16 + 4096);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed");
  }
  png_set_write_fn(png, &out, append_to, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(page.width),
               static_cast<png_uint_32>(page.height), depth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (const printer::Rgb colour : page.palette)
    palette.push_back(png_color{colour.red, colour.green, colour.blue});
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!check_indexes)
    png_set_check_for_invalid_index(png, 0);
  // What the simplified writer does for PNG_IMAGE_FLAG_FAST.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_NO_FILTERS);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (auto& row : rows)
    png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

void htview_page(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = ega_sample_stream();
  std::size_t png_bytes = 0;
  for (auto _ : state) {
    const printer::Printout printout = printer::render_stream(stream, {}).value();
    png_bytes = printer::encode_png(printout.pages.at(0)).value().size();
    benchmark::DoNotOptimize(png_bytes);
  }
  state.counters["png_bytes"] = static_cast<double>(png_bytes);
}
BENCHMARK(htview_page)->Unit(benchmark::kMillisecond);

void encode_with_libpng(benchmark::State& state, bool check_indexes) {
  const printer::Page& page = ega_sample_page();
  const int depth = palette_bit_depth(page.palette.size());
  auto rows = packed_rows(page, depth);
  std::size_t png_bytes = 0;
  for (auto _ : state) {
    png_bytes = libpng_encode(page, depth, rows, check_indexes).size();
    benchmark::DoNotOptimize(png_bytes);
  }
  state.counters["png_bytes"] = static_cast<double>(png_bytes);
  state.counters["bits_per_pixel"] = depth;
}

void libpng_page(benchmark::State& state) {
  encode_with_libpng(state, true);
}
BENCHMARK(libpng_page)->Unit(benchmark::kMillisecond);

void libpng_page_unchecked(benchmark::State& state) {
  encode_with_libpng(state, false);
}
BENCHMARK(libpng_page_unchecked)->Unit(benchmark::kMillisecond);

// The part of htview_page that is neither rendering nor libpng: the page handed to the encoder.
void encode_page(benchmark::State& state) {
  const printer::Page& page = ega_sample_page();
  for (auto _ : state)
    benchmark::DoNotOptimize(printer::encode_png(page).value().size());
}
BENCHMARK(encode_page)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace huetrace
