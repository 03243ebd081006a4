// SPDX-License-Identifier: MIT
#include "host/snapshot/snapshot_png_encode.h"

#include <png.h>

#include <csetjmp>

namespace huetrace::host {
namespace {

// Plain values only between setjmp and a possible longjmp; the output lives with the caller.
bool encode_into(const PngPicture& picture, std::vector<std::uint8_t>& out,
                 std::vector<png_color>& palette, std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(
      png, &out,
      [](png_structp writer, png_bytep data, png_size_t count) {
        auto& bytes = *static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(writer));
        bytes.insert(bytes.end(), data, data + count);
      },
      nullptr);
  const bool indexed = !picture.palette.empty();
  png_set_IHDR(png, info, picture.width, picture.height, 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed)
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Expected<std::vector<std::uint8_t>> encode_png(const PngPicture& picture) {
  const std::size_t channels = picture.palette.empty() ? 3 : 1;
  const std::size_t row_bytes = picture.width * channels;
  if (picture.samples.size() != row_bytes * picture.height || picture.palette.size() > 256) {
    return Unexpected("encode_png: samples or palette do not fit the picture");
  }
  std::vector<png_color> palette;
  for (const Rgb colour : picture.palette)
    palette.push_back({colour.red, colour.green, colour.blue});
  // libpng takes rows it may not change through non-const pointers, so it gets a copy.
  std::vector<std::uint8_t> samples = picture.samples;
  std::vector<png_bytep> rows;
  for (std::size_t row = 0; row < picture.height; ++row) {
    rows.push_back(samples.data() + row * row_bytes);
  }
  std::vector<std::uint8_t> out;
  if (!encode_into(picture, out, palette, rows))
    return Unexpected("encode_png: libpng failed");
  return out;
}

}  // namespace huetrace::host
