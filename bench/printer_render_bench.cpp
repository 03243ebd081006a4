// SPDX-License-Identifier: MIT
// The largest stream the dump engine makes: a 640x350 EGA screen at magnification 4 in landscape,
// 27 bands of 4 strips, each strip one pass per screen colour of 1400 density-39 columns.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/printer/printout.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t esc = 0x1B;
constexpr int bands = 27;
constexpr int strips_per_band = 4;
constexpr int colours = 8;
constexpr int columns = 1400;

void append(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// One strip of a graphics dump: a pass of density-39 columns for each of `inks` colours, in
// blocks of 4x4 dots as magnified pixels are, each colour on about one pixel in `inks`.
void append_strip(Bytes& out, int inks, std::uint32_t& noise) {
  for (int colour = 0; colour < inks; ++colour) {
    out.insert(out.end(), {esc, 'r', static_cast<std::uint8_t>(colour)});
    out.insert(out.end(), {esc, '*', 39, columns % 256, columns / 256});
    for (int column = 0; column < columns; ++column) {
      noise = noise * 1103515245 + 12345;
      const bool lit =
          column % 4 == 0 ? (noise >> 16) % static_cast<std::uint32_t>(inks) == 0 : out.back() != 0;
      const std::uint8_t byte = lit ? 0xF0 : 0x00;
      out.insert(out.end(), {byte, byte, byte});
    }
    out.push_back('\r');
  }
  out.push_back('\n');
}

Bytes largest_dump_stream() {
  Bytes out;
  append(out, "\r\x1Bx1\x1Bk1\x1Bt1\x1Br\x06");
  append(out, " Screen mode = 16  640 x 350 Graphics\r\n Magnification = x4\r\n\r\n\x07");
  append(out, "\x1B\x33\x18");
  std::uint32_t noise = 12345;
  for (int strip = 0; strip < bands * strips_per_band; ++strip) {
    append_strip(out, colours, noise);
  }
  append(out, "\r\x1Br0Printed using HUETRACE from Quillon\r\n\x07\x1B@");
  return out;
}

void render_largest_stream_to_png(benchmark::State& state) {
  const Bytes stream = largest_dump_stream();
  const huetrace::printer::PageOptions options;
  std::size_t png_bytes = 0;
  for (auto _ : state) {
    const auto printout = huetrace::printer::render_stream(stream, options).value();
    for (const auto& page : printout.pages) {
      png_bytes = huetrace::printer::encode_png(page).value().size();
      benchmark::DoNotOptimize(png_bytes);
    }
  }
  state.counters["stream_bytes"] = static_cast<double>(stream.size());
  state.counters["last_png_bytes"] = static_cast<double>(png_bytes);
}
BENCHMARK(render_largest_stream_to_png)->Unit(benchmark::kMillisecond);

void render_largest_stream(benchmark::State& state) {
  const Bytes stream = largest_dump_stream();
  const huetrace::printer::PageOptions options;
  for (auto _ : state) {
    benchmark::DoNotOptimize(huetrace::printer::render_stream(stream, options));
  }
}
BENCHMARK(render_largest_stream)->Unit(benchmark::kMillisecond);

// One 11-inch page each: what another program prints (a letter in several styles and pitches,
// set with tabs, margins and 1/180-inch feeds, and bit images of 8 and 24 dots), and an HT
// graphics page of the same size (bands of density-39 passes in four inks). The first is to take
// at most twice the time of the second.
Bytes other_programs_page() {
  Bytes out;
  // Margins at 5 and 75 columns, tab stops at 10, 20 and 30.
  out.insert(out.end(), {esc, '@', esc, 'l', 5, esc, 'Q', 75, esc, 'D', 10, 20, 30, 0});
  const std::string_view styles[] = {
      "\x1B"
      "x1\x1B"
      "k0",
      "\x1B"
      "x0",
      "\x1B"
      "M",
      "\x1B"
      "g",
      "\x0F",
      "\x1B"
      "W1",
      "\x1B"
      "E",
      "\x1B"
      "G",
      "\x1B"
      "4",
      "\x1B"
      "-1",
      "\x1B"
      "!8"};
  std::uint32_t noise = 4321;
  for (int line = 0; line < 40; ++line) {
    append(out,
           "\x1B"
           "@\x1B"
           "x1");
    append(out, styles[line % std::size(styles)]);
    append(out, "Invoice 2027-01\tQuantity\tPrice\tTotal: the quick brown fox jumps\r");
    append(out,
           "\x1B"
           "J\x1E");
    if (line % 4 == 3) {
      // A logo or a chart: 8-dot and 24-dot images, one band each.
      for (const int density : {1, 39}) {
        const int bytes_per_column = density == 39 ? 3 : 1;
        const int image_columns = 600;
        out.insert(out.end(), {esc, '*', static_cast<std::uint8_t>(density), image_columns % 256,
                               image_columns / 256});
        for (int byte = 0; byte < image_columns * bytes_per_column; ++byte) {
          noise = noise * 1103515245 + 12345;
          out.push_back(static_cast<std::uint8_t>(noise >> 16));
        }
        append(out,
               "\r\x1B"
               "J\x18");
      }
    }
  }
  append(out, "\x0C");
  return out;
}

Bytes ht_graphics_page() {
  Bytes out;
  append(out,
         "\r\x1B"
         "x1\x1B"
         "k1\x1B"
         "t1\x1B"
         "3\x18");
  std::uint32_t noise = 12345;
  for (int strip = 0; strip < 80; ++strip) {
    append_strip(out, 4, noise);
  }
  append(out, "\x0C");
  return out;
}

void render_page(benchmark::State& state, const Bytes& stream) {
  const huetrace::printer::PageOptions options;
  for (auto _ : state) {
    const auto printout = huetrace::printer::render_stream(stream, options);
    benchmark::DoNotOptimize(printout.value().pages.size());
  }
  state.counters["stream_bytes"] = static_cast<double>(stream.size());
}
BENCHMARK_CAPTURE(render_page, other_program, other_programs_page())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render_page, ht_graphics, ht_graphics_page())->Unit(benchmark::kMillisecond);

}  // namespace
