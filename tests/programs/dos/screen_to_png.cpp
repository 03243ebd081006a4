// screen_to_png: the colour numbers of a graphics screen that a DOS test program saved (one byte
// per pixel, row by row) as a PNG snapshot in the mode's standard colours, for htprint.
//
//   screen_to_png MODE WIDTH HEIGHT PIXELS OUT.png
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6)
    return fail("usage: screen_to_png MODE WIDTH HEIGHT PIXELS OUT.png");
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
  const auto png = huetrace::host::encode_png(picture);
  if (!png)
    return fail(png.error());
  std::ofstream out(argv[5], std::ios::binary);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  return out.good() ? 0 : fail(std::string("cannot write ") + argv[5]);
}
