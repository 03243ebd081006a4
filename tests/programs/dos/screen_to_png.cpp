// SPDX-License-Identifier: MIT
// screen_to_png: the colour numbers of a graphics screen that a DOS test program saved (one byte
// per pixel, row by row) as a PNG snapshot in the mode's standard colours, for htprint; or a
// screenshot QEMU saved as PPM (`screendump`) of a 320x200 mode, which QEMU doubles both ways, as
// the 320x200 PNG screenshot of its colours.
//
//   screen_to_png MODE WIDTH HEIGHT PIXELS OUT.png
//   screen_to_png --doubled-ppm SHOT.ppm OUT.png
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/snapshot/snapshot_palette.h"
#include "host/snapshot/snapshot_png_encode.h"

namespace {

using huetrace::host::Rgb;
using huetrace::host::standard_colours;

// Mode 04h shows the BIOS's default palette; the EGA modes the standard sixteen colours.
std::vector<Rgb> palette_of(unsigned long mode) {
  if (mode == 0x04 || mode == 0x05) {
    return {standard_colours[0], standard_colours[11], standard_colours[13], standard_colours[15]};
  }
  if (mode == 0x06)
    return {standard_colours[0], standard_colours[15]};
  return {standard_colours.begin(), standard_colours.end()};
}

int fail(const std::string& message) {
  std::fprintf(stderr, "screen_to_png: %s\n", message.c_str());
  return 1;
}

int write_png(const huetrace::host::PngPicture& picture, const char* name) {
  const auto png = huetrace::host::encode_png(picture);
  if (!png)
    return fail(png.error());
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  return out.good() ? 0 : fail(std::string("cannot write ") + name);
}

// Every other pixel of every other row, each colour a palette entry in the order first seen.
int halve_screendump(const char* shot, const char* out_name) {
  std::ifstream in(shot, std::ios::binary);
  std::string magic;
  unsigned long width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  if (!in || magic != "P6" || maximum != 255 || width != 640 || height != 400)
    return fail(std::string(shot) + " is not QEMU's 640 x 400 screendump of a 320 x 200 mode");
  std::vector<char> rgb(width * height * 3);
  if (!in.read(rgb.data(), static_cast<std::streamsize>(rgb.size())))
    return fail(std::string(shot) + " ends early");
  huetrace::host::PngPicture picture{320, 200, {}, {}};
  for (unsigned long y = 0; y < height; y += 2) {
    for (unsigned long x = 0; x < width; x += 2) {
      const char* at = &rgb[(y * width + x) * 3];
      const Rgb colour{static_cast<std::uint8_t>(at[0]), static_cast<std::uint8_t>(at[1]),
                       static_cast<std::uint8_t>(at[2])};
      auto found = std::find(picture.palette.begin(), picture.palette.end(), colour);
      if (found == picture.palette.end()) {
        if (picture.palette.size() == 256)
          return fail(std::string(shot) + " has more than 256 colours");
        found = picture.palette.insert(picture.palette.end(), colour);
      }
      picture.samples.push_back(static_cast<std::uint8_t>(found - picture.palette.begin()));
    }
  }
  return write_png(picture, out_name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--doubled-ppm")
    return halve_screendump(argv[2], argv[3]);
  if (argc != 6)
    return fail(
        "usage: screen_to_png MODE WIDTH HEIGHT PIXELS OUT.png | --doubled-ppm SHOT.ppm OUT.png");
  const unsigned long mode = std::strtoul(argv[1], nullptr, 0);
  const unsigned long width = std::strtoul(argv[2], nullptr, 0);
  const unsigned long height = std::strtoul(argv[3], nullptr, 0);
  std::ifstream in(argv[4], std::ios::binary);
  const std::vector<std::uint8_t> pixels((std::istreambuf_iterator<char>(in)), {});
  if (pixels.size() != width * height)
    return fail(std::string(argv[4]) + " does not hold " + argv[2] + " x " + argv[3] + " pixels");
  huetrace::host::PngPicture picture{static_cast<std::uint32_t>(width),
                                     static_cast<std::uint32_t>(height), palette_of(mode), pixels};
  for (const std::uint8_t pixel : pixels) {
    if (pixel >= picture.palette.size())
      return fail("a pixel has colour " + std::to_string(pixel) + ", which the mode lacks");
  }
  return write_png(picture, argv[5]);
}
