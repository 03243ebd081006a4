// SPDX-License-Identifier: MIT
// A PNG file as the picture it shows, and the form it is stored in.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/printer/printout.h"
#include "tests/host/test_folder.h"

namespace huetrace::testing {

struct PngPicture {
  int width = 0;
  int height = 0;
  int bit_depth = 0;              // bits a pixel (or a channel) as stored
  int colour_type = 0;            // PNG_COLOR_TYPE_PALETTE, PNG_COLOR_TYPE_RGB, ...
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, rows top first

  printer::Rgb pixel(int x, int y) const {
    const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)) *
                    3;
    return at + 2 < rgb.size() ? printer::Rgb{rgb[at], rgb[at + 1], rgb[at + 2]} : printer::Rgb{};
  }
};

inline PngPicture read_png_picture(const std::string& file) {
  PngPicture picture;
  const std::vector<std::uint8_t> bytes = TestFolder::read(file);
  // The header chunk comes first: signature (8), chunk length and type (8), width, height (8).
  constexpr std::size_t bit_depth_at = 24;
  if (bytes.size() < bit_depth_at + 2) {
    ADD_FAILURE() << file << ": not a PNG";
    return picture;
  }
  picture.bit_depth = bytes[bit_depth_at];
  picture.colour_type = bytes[bit_depth_at + 1];
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    ADD_FAILURE() << file << ": " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
    ADD_FAILURE() << file << ": " << image.message;
  return picture;
}

}  // namespace huetrace::testing
