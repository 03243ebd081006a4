// SPDX-License-Identifier: MIT
// Writes a screen picture as a PNG, the way DOS emulators write their screenshots: indexed with
// the palette it is given, or plain red, green, blue. The samples and the tests make their
// pictures with it.
#pragma once

#include <cstdint>
#include <vector>

#include "host/expected/expected.h"
#include "host/snapshot/snapshot_palette.h"

namespace huetrace::host {

struct PngPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<Rgb> palette;           // up to 256 entries; empty for a red, green, blue picture
  std::vector<std::uint8_t> samples;  // a palette index per pixel, or red, green, blue per pixel
};

// The PNG, or why not: samples or a palette that do not fit the picture, or libpng failed.
Expected<std::vector<std::uint8_t>> encode_png(const PngPicture& picture);

}  // namespace huetrace::host
