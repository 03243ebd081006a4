// PNG screenshots as DOS emulators write them. The picture's size gives the mode (unless one is
// given); its colours become the mode's colour numbers.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>

#include "host/snapshot/private/snapshot_text.h"
#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_modes.h"
#include "host/snapshot/snapshot_palette.h"

namespace huetrace::host {
namespace {

constexpr std::uint32_t widest_picture = 640;
constexpr std::uint32_t tallest_picture = 350;
// Bounds what ancillary chunks (text, colour profiles) may make libpng allocate.
constexpr png_alloc_size_t largest_chunk_bytes = 1 << 20;

SnapshotError png_error_of(SnapshotErrorKind kind, std::string reason) {
  return SnapshotError{kind, {}, std::move(reason)};
}

// A picture as colours in order of first appearance, each pixel naming one of them. For an
// indexed picture each colour also keeps its palette index.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<Rgb> colours;
  std::vector<std::uint8_t> palette_indices;  // per colour; empty unless indexed
  std::vector<std::uint32_t> pixels;          // index into `colours`
};

// libpng reports errors by longjmp, so every object with a destructor lives in this reader, not
// in the frames that call setjmp; those hold only plain values.
class PngReader {
 public:
  explicit PngReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &PngReader::on_error,
                                  &PngReader::on_warning);
    if (png_ != nullptr)
      info_ = png_create_info_struct(png_);
  }
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  const std::string& failure() const { return failure_; }

  bool read_header() {
    if (png_ == nullptr || info_ == nullptr)
      return fail("libpng could not start");
    if (setjmp(png_jmpbuf(png_)))
      return false;
    png_set_read_fn(png_, this, &PngReader::on_read);
    png_set_user_limits(png_, widest_picture, tallest_picture);
    png_set_chunk_malloc_max(png_, largest_chunk_bytes);
    png_read_info(png_, info_);
    return true;
  }

  std::uint32_t width() const { return png_get_image_width(png_, info_); }
  std::uint32_t height() const { return png_get_image_height(png_, info_); }
  bool indexed() const { return png_get_color_type(png_, info_) == PNG_COLOR_TYPE_PALETTE; }

  // Indexed pictures give one palette index per pixel, all others red, green, blue.
  bool read_pixels() {
    const std::size_t channels = indexed() ? 1 : 3;
    row_bytes_ = width() * channels;
    pixels_.assign(row_bytes_ * height(), 0);
    rows_.resize(height());
    for (std::size_t row = 0; row < rows_.size(); ++row)
      rows_[row] = &pixels_[row * row_bytes_];
    return decode();
  }

  std::span<const std::uint8_t> pixels() const { return pixels_; }
  std::span<const png_color> palette() const {
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png_, info_, &entries, &count) == 0)
      return {};
    return {entries, static_cast<std::size_t>(count)};
  }

 private:
  bool decode() {
    if (setjmp(png_jmpbuf(png_)))
      return false;
    const int colour_type = png_get_color_type(png_, info_);
    const int bit_depth = png_get_bit_depth(png_, info_);
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
      png_set_packing(png_);
    } else {
      if (bit_depth < 8)
        png_set_expand_gray_1_2_4_to_8(png_);
      png_set_strip_16(png_);
      png_set_strip_alpha(png_);
      png_set_gray_to_rgb(png_);
    }
    png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    if (png_get_rowbytes(png_, info_) != row_bytes_)
      png_error(png_, "unexpected row layout");
    png_read_image(png_, rows_.data());
    return true;
  }

  bool fail(const char* reason) {
    failure_ = reason;
    return false;
  }

  static void on_read(png_structp png, png_bytep to, png_size_t count) {
    auto& reader = *static_cast<PngReader*>(png_get_io_ptr(png));
    if (count > reader.bytes_.size() - reader.position_) {
      png_error(png, "the file ends inside the picture");
    }
    std::memcpy(to, reader.bytes_.data() + reader.position_, count);
    reader.position_ += count;
  }
  static void on_error(png_structp png, png_const_charp message) {
    static_cast<PngReader*>(png_get_error_ptr(png))->failure_ = message;
    png_longjmp(png, 1);
  }
  static void on_warning(png_structp, png_const_charp) {}

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::string failure_;
  std::size_t row_bytes_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::vector<png_bytep> rows_;
};

std::variant<Picture, SnapshotError> picture_of(const PngReader& reader) {
  Picture picture{reader.width(), reader.height(), {}, {}, {}};
  picture.pixels.reserve(std::size_t{picture.width} * picture.height);
  const auto samples = reader.pixels();
  if (reader.indexed()) {
    const auto palette = reader.palette();
    std::array<std::optional<std::uint32_t>, 256> colour_of_index{};
    for (std::size_t pixel = 0; pixel < samples.size(); ++pixel) {
      const std::uint8_t index = samples[pixel];
      if (index >= palette.size()) {
        return png_error_of(SnapshotErrorKind::malformed,
                            "pixel (" + std::to_string(pixel % picture.width) + ", " +
                                std::to_string(pixel / picture.width) + ") uses palette entry " +
                                std::to_string(index) + ", but the palette has " +
                                std::to_string(palette.size()) + " entries");
      }
      if (!colour_of_index[index]) {
        colour_of_index[index] = static_cast<std::uint32_t>(picture.colours.size());
        picture.colours.push_back(
            Rgb{palette[index].red, palette[index].green, palette[index].blue});
        picture.palette_indices.push_back(index);
      }
      picture.pixels.push_back(*colour_of_index[index]);
    }
    return picture;
  }
  std::map<std::uint32_t, std::uint32_t> colour_of_rgb;
  for (std::size_t sample = 0; sample + 2 < samples.size(); sample += 3) {
    const std::uint32_t key =
        samples[sample] << 16 | samples[sample + 1] << 8 | samples[sample + 2];
    const auto [place, added] =
        colour_of_rgb.try_emplace(key, static_cast<std::uint32_t>(picture.colours.size()));
    if (added)
      picture.colours.push_back(Rgb{samples[sample], samples[sample + 1], samples[sample + 2]});
    picture.pixels.push_back(place->second);
  }
  return picture;
}

// How the colours of a picture shown in one mode become colour numbers, and what that mode's
// colours are called in an error.
struct Numbering {
  ColourNumbers numbers;
  const char* colours_of_mode;
};

Numbering number_colours(const Picture& picture, const SnapshotMode& mode) {
  if (mode.kind == ModeKind::ega_graphics) {
    const bool indices_are_colours =
        !picture.palette_indices.empty() &&
        std::all_of(picture.palette_indices.begin(), picture.palette_indices.end(),
                    [](std::uint8_t index) { return index < standard_colours.size(); });
    if (indices_are_colours) {
      return {ColourNumbers(picture.palette_indices.begin(), picture.palette_indices.end()), ""};
    }
    return {number_standard_colours(picture.colours), "any of the 16 EGA colours"};
  }
  if (mode.width == 640)
    return {number_black_and_white(picture.colours), "black or white"};
  return {number_cga_colours(picture.colours),
          "a colour of one CGA palette that holds the picture's other colours"};
}

// The mode a picture of this size is shown in: the CGA one when its colours allow, else the EGA
// one; 640x350 is EGA either way.
const SnapshotMode* mode_for_size(const Picture& picture) {
  const auto size_is = [&](std::uint32_t width, std::uint32_t height) {
    return picture.width == width && picture.height == height;
  };
  if (size_is(320, 200)) {
    return find_snapshot_mode(all_numbered(number_cga_colours(picture.colours)) ? 0x04 : 0x0D);
  }
  if (size_is(640, 200)) {
    return find_snapshot_mode(all_numbered(number_black_and_white(picture.colours)) ? 0x06 : 0x0E);
  }
  if (size_is(640, 350))
    return find_snapshot_mode(0x10);
  return nullptr;
}

SnapshotError unsupported_size(std::uint32_t width, std::uint32_t height) {
  return png_error_of(SnapshotErrorKind::unsupported_size,
                      "the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                          " pixels; pictures of 320x200, 640x200 or 640x350 pixels print");
}

}  // namespace

SnapshotResult load_png(std::span<const std::uint8_t> bytes, const SnapshotOptions& options) {
  const auto options_fit = refuse_text_options(options, ".png");
  if (const auto* refused = error_of(options_fit))
    return *refused;
  constexpr std::size_t signature_bytes = 8;
  if (bytes.size() < signature_bytes || png_sig_cmp(bytes.data(), 0, signature_bytes) != 0) {
    return png_error_of(SnapshotErrorKind::malformed, "not a PNG file (no PNG signature)");
  }
  // The size decides before libpng allocates anything: IHDR is the first chunk, its width and
  // height (4 bytes each, high byte first) right after the chunk's length and type.
  constexpr std::size_t ihdr_size_end = signature_bytes + 8 + 8;
  if (bytes.size() < ihdr_size_end) {
    return png_error_of(SnapshotErrorKind::truncated, "the file ends inside the PNG header");
  }
  if (std::memcmp(bytes.data() + signature_bytes + 4, "IHDR", 4) != 0) {
    return png_error_of(SnapshotErrorKind::malformed, "the PNG does not begin with its header");
  }
  const auto big_endian = [&](std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
  };
  const std::uint32_t width = big_endian(signature_bytes + 8);
  const std::uint32_t height = big_endian(signature_bytes + 12);
  const bool printed_size =
      (width == 320 && height == 200) || (width == 640 && (height == 200 || height == 350));
  if (!printed_size)
    return unsupported_size(width, height);

  PngReader reader(bytes);
  if (!reader.read_header()) {
    return png_error_of(SnapshotErrorKind::malformed, "unreadable PNG: " + reader.failure());
  }
  if (!reader.read_pixels()) {
    return png_error_of(SnapshotErrorKind::malformed, "unreadable PNG: " + reader.failure());
  }
  auto decoded = picture_of(reader);
  if (const auto* error = std::get_if<SnapshotError>(&decoded))
    return *error;
  const Picture& picture = std::get<Picture>(decoded);

  const SnapshotMode* mode = nullptr;
  std::uint8_t reported_mode = 0;
  if (options.mode) {
    mode = find_snapshot_mode(*options.mode);
    if (mode == nullptr || mode->text()) {
      return png_error_of(SnapshotErrorKind::conflicting_option,
                          "mode " + mode_label(*options.mode) +
                              " is not a graphics mode that prints; a .png snapshot holds a "
                              "graphics screen");
    }
    if (mode->width != picture.width || mode->height != picture.height) {
      return png_error_of(SnapshotErrorKind::conflicting_option,
                          "mode " + mode_label(*options.mode) + " is " +
                              std::to_string(mode->width) + "x" + std::to_string(mode->height) +
                              "; the picture is " + std::to_string(picture.width) + "x" +
                              std::to_string(picture.height));
    }
    reported_mode = *options.mode;
  } else {
    mode = mode_for_size(picture);
    reported_mode = mode->number;
  }

  const Numbering numbering = number_colours(picture, *mode);
  GraphicsScreen screen{
      static_cast<std::uint16_t>(picture.width), static_cast<std::uint16_t>(picture.height), {}};
  screen.pixels.reserve(picture.pixels.size());
  for (std::size_t pixel = 0; pixel < picture.pixels.size(); ++pixel) {
    const auto number = numbering.numbers[picture.pixels[pixel]];
    if (!number) {
      const Rgb colour = picture.colours[picture.pixels[pixel]];
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
      return png_error_of(SnapshotErrorKind::unmatched_colour,
                          "pixel (" + std::to_string(pixel % picture.width) + ", " +
                              std::to_string(pixel / picture.width) + ") has colour " + hex +
                              ", which is not within " + std::to_string(colour_tolerance) + " of " +
                              numbering.colours_of_mode + " in mode " + mode_label(reported_mode));
    }
    screen.pixels.push_back(*number);
  }
  return ScreenSnapshot{reported_mode, 0, std::move(screen), {}};
}

}  // namespace huetrace::host
