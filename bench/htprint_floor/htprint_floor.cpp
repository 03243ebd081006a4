// SPDX-License-Identifier: MIT
// The least any program can take to do htprint's job on a PNG screenshot: start, decode the PNG
// with libpng, write as many bytes as the printer stream has. htprint's whole-process time is
// measured against this one's (bench/README).
//
//   htprint_floor PNG BYTES OUTPUT
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: htprint_floor PNG BYTES OUTPUT\n");
    return 2;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) {
    std::fprintf(stderr, "htprint_floor: %s: %s\n", argv[1], image.message);
    return 1;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "htprint_floor: %s: %s\n", argv[1], image.message);
    return 1;
  }
  // Bytes that depend on the picture, so that the decoding cannot be left out.
  std::vector<unsigned char> stream(std::strtoul(argv[2], nullptr, 10));
  for (std::size_t i = 0; i < stream.size(); ++i)
    stream[i] = pixels[i % pixels.size()];
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr || std::fwrite(stream.data(), 1, stream.size(), out) != stream.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 3;
  }
  return 0;
}
