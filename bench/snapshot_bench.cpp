// SPDX-License-Identifier: MIT
// Loading the largest picture a snapshot can be: every pixel's colour matched.
#include <benchmark/benchmark.h>

#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_png_encode.h"

namespace huetrace::host {
namespace {

void load_rgb_640x350(benchmark::State& state) {
  PngPicture picture{640, 350, {}, {}};
  for (std::uint32_t y = 0; y < 350; ++y) {
    for (std::uint32_t x = 0; x < 640; ++x) {
      const Rgb colour = standard_colours[(x / 8 + y / 10) % 16];
      picture.samples.insert(picture.samples.end(), {colour.red, colour.green, colour.blue});
    }
  }
  const auto png = encode_png(picture).value();
  for (auto _ : state)
    benchmark::DoNotOptimize(load_png(png, {}));
}
BENCHMARK(load_rgb_640x350)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace huetrace::host
