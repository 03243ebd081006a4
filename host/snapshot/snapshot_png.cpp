// SPDX-License-Identifier: MIT
// PNG screenshots as DOS emulators write them. The picture's size gives the mode (unless one is
// given); its colours become the mode's colour numbers.
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "host/snapshot/private/snapshot_ega_text.h"
#include "host/snapshot/private/snapshot_text.h"
#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_modes.h"
#include "host/snapshot/snapshot_palette.h"

namespace huetrace::host {
namespace {

constexpr std::uint32_t widest_picture = 640;
constexpr std::uint32_t tallest_picture = 480;
// Bounds what ancillary chunks (text, colour profiles) may make libpng allocate.
constexpr png_alloc_size_t largest_chunk_bytes = 1 << 20;

Unexpected<SnapshotError> png_error_of(SnapshotErrorKind kind, std::string reason) {
  return Unexpected(SnapshotError{kind, {}, std::move(reason)});
}

// A picture as colours in order of first appearance, each pixel naming one of them. Colours are
// what the pixels show: an indexed picture's palette gives each index its colour, whatever order
// the palette has.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<Rgb> colours;
  std::vector<std::uint32_t> pixels;  // index into `colours`
};

// Finds a colour's index in a picture's colours, adding the colour when it is new. Screenshots
// come in long runs of one colour, so the last colour found is asked first.
class ColourIndex {
 public:
  explicit ColourIndex(std::vector<Rgb>& colours) : colours_(colours) {}

  std::uint32_t of(Rgb colour) {
    const std::uint32_t key = std::uint32_t{colour.red} << 16 | colour.green << 8 | colour.blue;
    if (key == last_key_)
      return last_index_;
    const auto [place, added] =
        index_of_key_.try_emplace(key, static_cast<std::uint32_t>(colours_.size()));
    if (added)
      colours_.push_back(colour);
    last_key_ = key;
    last_index_ = place->second;
    return last_index_;
  }

 private:
  static constexpr std::uint32_t no_key = 0xFFFF'FFFF;  // above every 24-bit colour

  std::vector<Rgb>& colours_;
  std::map<std::uint32_t, std::uint32_t> index_of_key_;
  std::uint32_t last_key_ = no_key;
  std::uint32_t last_index_ = 0;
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

Expected<Picture, SnapshotError> picture_of(const PngReader& reader) {
  Picture picture{reader.width(), reader.height(), {}, {}};
  picture.pixels.reserve(std::size_t{picture.width} * picture.height);
  ColourIndex colour_index(picture.colours);
  const auto samples = reader.pixels();
  if (reader.indexed()) {
    const auto palette = reader.palette();
    // Each palette entry's colour index, found when a pixel first uses the entry.
    constexpr std::uint32_t not_found = 0xFFFF'FFFF;
    std::array<std::uint32_t, 256> index_of_entry;
    index_of_entry.fill(not_found);
    for (std::size_t pixel = 0; pixel < samples.size(); ++pixel) {
      const std::uint8_t entry = samples[pixel];
      if (entry >= palette.size()) {
        return png_error_of(SnapshotErrorKind::malformed,
                            "pixel (" + std::to_string(pixel % picture.width) + ", " +
                                std::to_string(pixel / picture.width) + ") uses palette entry " +
                                std::to_string(entry) + ", but the palette has " +
                                std::to_string(palette.size()) + " entries");
      }
      std::uint32_t& index = index_of_entry[entry];
      if (index == not_found)
        index = colour_index.of(Rgb{palette[entry].red, palette[entry].green, palette[entry].blue});
      picture.pixels.push_back(index);
    }
    return picture;
  }
  for (std::size_t sample = 0; sample + 2 < samples.size(); sample += 3)
    picture.pixels.push_back(
        colour_index.of(Rgb{samples[sample], samples[sample + 1], samples[sample + 2]}));
  return picture;
}

// An emulator that shows 200-line modes on 400 lines saves every row twice: such a picture is
// the 200-row screen, the other row of each pair dropped.
bool has_doubled_rows(const Picture& picture) {
  for (std::uint32_t y = 0; y < picture.height; y += 2) {
    const auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y * picture.width);
    if (!std::equal(row, row + picture.width, row + picture.width))
      return false;
  }
  return true;
}

// A 320x200 screen shown at 640x400 (QEMU's screendump, DOSBox's capture of mode 13h) also has
// every pixel twice in its row.
bool has_doubled_columns(const Picture& picture) {
  for (std::size_t pixel = 0; pixel < picture.pixels.size(); pixel += 2) {
    if (picture.pixels[pixel] != picture.pixels[pixel + 1])
      return false;
  }
  return true;
}

// Every other row, and with `columns` every other pixel of each.
void drop_doubled_pixels(Picture& picture, bool columns) {
  const std::uint32_t step = columns ? 2 : 1;
  std::vector<std::uint32_t> pixels;
  pixels.reserve(picture.pixels.size() / (2 * step));
  for (std::uint32_t y = 0; y < picture.height; y += 2) {
    for (std::uint32_t x = 0; x < picture.width; x += step)
      pixels.push_back(picture.pixels[std::size_t{y} * picture.width + x]);
  }
  picture.pixels = std::move(pixels);
  picture.height /= 2;
  picture.width /= step;
}

Unexpected<SnapshotError> text_screenshot(SnapshotErrorKind kind, std::string what) {
  return png_error_of(kind, what +
                                ": a text screen's screenshot cannot be printed as text, its "
                                "characters are only pixels there; print the text screen itself, "
                                "saved as .bin, .xb, .vcsa or .ans");
}

std::string size_text(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// How the colours of a picture shown in one mode become colour numbers, and what that mode's
// colours are called in an error.
struct Numbering {
  ColourNumbers numbers;
  const char* colours_of_mode;
  std::uint8_t mode;  // the mode the colours say, for a picture whose mode was not given
  std::optional<std::string> note;
};

Numbering number_colours(const Picture& picture, const SnapshotMode& mode,
                         std::optional<std::uint8_t> given_mode) {
  if (mode.kind == ModeKind::vga_256_colours) {
    ColourNumbers nearest;
    for (const Rgb colour : picture.colours)
      nearest.push_back(nearest_standard_colour(colour));
    return {std::move(nearest), "any colour", mode.number, {}};
  }
  if (mode.number == 0x0F) {
    return {number_ega_monochrome(picture.colours), "black, grey or white", mode.number, {}};
  }
  if (mode.kind == ModeKind::ega_graphics) {
    return {number_standard_colours(picture.colours), "any of the 16 EGA colours", mode.number, {}};
  }
  if (mode.width == 640)
    return {number_black_and_white(picture.colours), "black or white", mode.number, {}};
  CgaNumbering cga = number_cga_colours(
      picture.colours,
      given_mode ? std::optional(mode_without_keep_bit(*given_mode)) : std::nullopt);
  return {std::move(cga.numbers),
          "a colour of one CGA palette that holds the picture's other colours", cga.mode,
          std::move(cga.note)};
}

// The mode a picture of this size is shown in: the CGA one when its colours allow, else the EGA
// one, else (320x200 in more colours) the VGA's 256-colour one; 640x350 is EGA either way,
// 640x480 VGA.
const SnapshotMode& mode_for_size(const Picture& picture) {
  const auto size_is = [&](std::uint32_t width, std::uint32_t height) {
    return picture.width == width && picture.height == height;
  };
  if (size_is(320, 200)) {
    if (all_numbered(number_cga_colours(picture.colours, std::nullopt).numbers))
      return *find_snapshot_mode(0x04);
    return *find_snapshot_mode(all_numbered(number_standard_colours(picture.colours)) ? 0x0D
                                                                                      : 0x13);
  }
  if (size_is(640, 200)) {
    return *find_snapshot_mode(all_numbered(number_black_and_white(picture.colours)) ? 0x06 : 0x0E);
  }
  return *find_snapshot_mode(picture.height == 480 ? 0x12 : 0x10);
}

Unexpected<SnapshotError> unsupported_size(std::uint32_t width, std::uint32_t height) {
  return png_error_of(SnapshotErrorKind::unsupported_size,
                      "the picture is " + size_text(width, height) +
                          " pixels; pictures of 320x200, 640x200, 640x350 or 640x480 pixels "
                          "print, and 640x400 ones of a 320x200 or 640x200 screen shown doubled");
}

// The mode given with --mode, when it is one a picture can be in; none when no mode was given.
Expected<const SnapshotMode*, SnapshotError> check_options(const SnapshotOptions& options) {
  const auto options_fit = refuse_text_options(options, ".png");
  if (!options_fit)
    return Unexpected(options_fit.error());
  const SnapshotMode* given_mode = options.mode ? find_snapshot_mode(*options.mode) : nullptr;
  if (given_mode != nullptr && given_mode->text())
    return text_screenshot(SnapshotErrorKind::conflicting_option,
                           "mode " + mode_label(*options.mode) + " is a text mode");
  if (options.mode && given_mode == nullptr) {
    return png_error_of(SnapshotErrorKind::conflicting_option,
                        "mode " + mode_label(*options.mode) +
                            " is not a graphics mode that prints; a .png snapshot holds a "
                            "graphics screen");
  }
  return given_mode;
}

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size decides before libpng allocates anything: IHDR is the first chunk, its width and
// height (4 bytes each, high byte first) right after the chunk's length and type.
Expected<PictureSize, SnapshotError> peek_at_size(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t signature_bytes = 8;
  if (bytes.size() < signature_bytes || png_sig_cmp(bytes.data(), 0, signature_bytes) != 0) {
    return png_error_of(SnapshotErrorKind::malformed, "not a PNG file (no PNG signature)");
  }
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
  const PictureSize size{big_endian(signature_bytes + 8), big_endian(signature_bytes + 12)};
  if (size.width == 720 && size.height == 400)
    return text_screenshot(SnapshotErrorKind::unsupported_size,
                           "the picture is 720x400 pixels, the size of a text screen");
  const bool printed_size = (size.width == 320 && size.height == 200) ||
                            (size.width == 640 && (size.height == 200 || size.height == 350 ||
                                                   size.height == 400 || size.height == 480));
  if (!printed_size)
    return unsupported_size(size.width, size.height);
  return size;
}

Expected<Picture, SnapshotError> decode(std::span<const std::uint8_t> bytes) {
  PngReader reader(bytes);
  if (!reader.read_header() || !reader.read_pixels())
    return png_error_of(SnapshotErrorKind::malformed, "unreadable PNG: " + reader.failure());
  return picture_of(reader);
}

// A 640x400 picture is a 320x200 screen shown doubled both ways (every pixel a 2x2 block, unless
// the mode given is one of 640 pixels), a 200-line screen of 640 pixels in 16 colours at most
// with its rows doubled, or a text screen's.
Expected<Done, SnapshotError> undouble(Picture& picture, const SnapshotMode* given_mode) {
  if (picture.height != 400)
    return Done{};
  const bool given_640 = given_mode != nullptr && given_mode->width == 640;
  const bool rows_doubled = has_doubled_rows(picture);
  const bool blocks = rows_doubled && !given_640 && has_doubled_columns(picture);
  const bool many_colours = picture.colours.size() > standard_colours.size();
  if (blocks || (rows_doubled && (given_640 || !many_colours))) {
    drop_doubled_pixels(picture, blocks);
    return Done{};
  }
  if (many_colours) {
    return png_error_of(SnapshotErrorKind::unsupported_size,
                        "the picture is 640x400 pixels in " +
                            std::to_string(picture.colours.size()) +
                            " colours, and its pixels do not come in 2x2 blocks as those of a "
                            "320x200 screen in 256 colours (mode 13h) shown doubled do; print a "
                            "screenshot of the screen at its own size, 320x200");
  }
  return text_screenshot(
      SnapshotErrorKind::unsupported_size,
      "the picture is 640x400 pixels and its rows do not come in identical pairs, as a text "
      "screen's do");
}

Expected<Done, SnapshotError> check_given_size(const Picture& picture, PictureSize file_size,
                                               const SnapshotMode& given_mode,
                                               std::uint8_t given_number) {
  if (given_mode.width == picture.width && given_mode.height == picture.height)
    return Done{};
  const bool doubled = file_size.width != picture.width || file_size.height != picture.height;
  return png_error_of(
      SnapshotErrorKind::conflicting_option,
      "mode " + mode_label(given_number) + " is " + size_text(given_mode.width, given_mode.height) +
          "; the picture is " + size_text(picture.width, picture.height) +
          (doubled ? " (" + size_text(file_size.width, file_size.height) + " with its " +
                         (file_size.width != picture.width ? "pixels" : "rows") + " doubled)"
                   : ""));
}

// Every pixel's colour number; an error names the first pixel (as the file has it) whose colour
// the mode does not have.
Expected<GraphicsScreen, SnapshotError> numbered_screen(const Picture& picture,
                                                        const Numbering& numbering,
                                                        std::uint8_t reported_mode,
                                                        std::uint32_t file_height) {
  GraphicsScreen screen{
      static_cast<std::uint16_t>(picture.width), static_cast<std::uint16_t>(picture.height), {}};
  screen.pixels.reserve(picture.pixels.size());
  for (std::size_t pixel = 0; pixel < picture.pixels.size(); ++pixel) {
    const auto number = numbering.numbers[picture.pixels[pixel]];
    if (!number) {
      const Rgb colour = picture.colours[picture.pixels[pixel]];
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
      return png_error_of(
          SnapshotErrorKind::unmatched_colour,
          "pixel (" + std::to_string(pixel % picture.width) + ", " +
              std::to_string(pixel / picture.width * (file_height / picture.height)) +
              ") has colour " + hex + ", which is not within " + std::to_string(colour_tolerance) +
              " of " + numbering.colours_of_mode + " in mode " + mode_label(reported_mode));
    }
    screen.pixels.push_back(*number);
  }
  return screen;
}

// Each pixel in the PC colour nearest to its own plus what its neighbours above and to the left
// missed of theirs (error diffusion, with Floyd and Steinberg's weights: 7/16 to the right, 3/16,
// 5/16 and 1/16 to the row below), so that gradients and photographs keep their shading.
GraphicsScreen dithered_screen(const Picture& picture) {
  struct Error {
    int red = 0, green = 0, blue = 0;
  };
  const std::size_t width = picture.width;
  GraphicsScreen screen{
      static_cast<std::uint16_t>(picture.width), static_cast<std::uint16_t>(picture.height), {}};
  screen.pixels.reserve(picture.pixels.size());
  // This row's errors and the next's, one column more on each side than the picture.
  std::vector<Error> row_errors(width + 2), next_errors(width + 2);
  const auto spread = [](Error& to, const Error& error, int sixteenths) {
    to.red += error.red * sixteenths / 16;
    to.green += error.green * sixteenths / 16;
    to.blue += error.blue * sixteenths / 16;
  };
  const auto channel = [](int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
  };
  for (std::size_t y = 0; y < picture.height; ++y) {
    std::fill(next_errors.begin(), next_errors.end(), Error{});
    for (std::size_t x = 0; x < width; ++x) {
      const Rgb own = picture.colours[picture.pixels[y * width + x]];
      const Error& carried = row_errors[x + 1];
      const Rgb wanted{channel(own.red + carried.red), channel(own.green + carried.green),
                       channel(own.blue + carried.blue)};
      const std::uint8_t number = nearest_standard_colour(wanted);
      screen.pixels.push_back(number);
      const Rgb printed = standard_colours[number];
      const Error missed{wanted.red - printed.red, wanted.green - printed.green,
                         wanted.blue - printed.blue};
      spread(row_errors[x + 2], missed, 7);
      spread(next_errors[x], missed, 3);
      spread(next_errors[x + 1], missed, 5);
      spread(next_errors[x + 2], missed, 1);
    }
    std::swap(row_errors, next_errors);
  }
  return screen;
}

// What the user should know of a picture whose mode its size and colours chose.
std::vector<std::string> notes_on(const Picture& picture, std::uint32_t file_width,
                                  const SnapshotMode& mode, Numbering& numbering,
                                  const SnapshotOptions& options) {
  std::vector<std::string> notes;
  if (numbering.note)
    notes.push_back(std::move(*numbering.note));
  const bool in_256_colours = mode.kind == ModeKind::vga_256_colours;
  if (in_256_colours && !options.dither &&
      !all_numbered(number_standard_colours(picture.colours))) {
    notes.push_back("the picture has " + std::to_string(picture.colours.size()) +
                    " colours; each pixel prints in the nearest of the 16 PC colours (--dither "
                    "keeps the shading of gradients and photographs)");
  }
  if (options.dither && !in_256_colours) {
    notes.push_back(
        "--dither applies to pictures in 256 colours (mode 13h); this one's colours "
        "are those of mode " +
        mode_label(mode.number));
  }
  if (options.mode)
    return notes;
  if (picture.width == 320 && file_width == 640 && !in_256_colours) {
    notes.push_back(
        "every pixel of the 640x400 picture is a 2x2 block: printed as the 320x200 "
        "screen shown doubled (--mode 0x0E or 0x06 prints it as 640x200)");
  }
  const ColourNumbers monochrome = number_ega_monochrome(picture.colours);
  if (mode.number == 0x10 && all_numbered(monochrome) &&
      std::any_of(monochrome.begin(), monochrome.end(), [](auto number) { return number != 0; })) {
    notes.push_back(
        "the picture has only black, grey and white, as mode 0Fh shows; printed as mode 10h "
        "(--mode 0x0F prints it as mode 0Fh)");
  }
  // An EGA shows its text screens in the size of mode 10h, so only the picture can tell.
  if (looks_like_ega_text(picture.pixels, picture.width, picture.height)) {
    notes.push_back(
        "the picture looks like a screenshot of an EGA text screen, characters in 8x14 cells; if "
        "it is one, it prints as graphics, not as text: print the text screen itself, saved as "
        ".bin, .xb, .vcsa or .ans");
  }
  return notes;
}

}  // namespace

SnapshotResult load_png(std::span<const std::uint8_t> bytes, const SnapshotOptions& options) {
  const auto checked = check_options(options);
  if (!checked)
    return Unexpected(checked.error());
  const SnapshotMode* given_mode = *checked;
  const auto peeked = peek_at_size(bytes);
  if (!peeked)
    return Unexpected(peeked.error());
  const PictureSize file_size = *peeked;
  auto decoded = decode(bytes);
  if (!decoded)
    return Unexpected(decoded.error());
  Picture& picture = *decoded;
  if (auto undoubled = undouble(picture, given_mode); !undoubled)
    return Unexpected(std::move(undoubled).error());
  if (given_mode != nullptr) {
    if (auto fits = check_given_size(picture, file_size, *given_mode, *options.mode); !fits)
      return Unexpected(std::move(fits).error());
  }

  const SnapshotMode& mode = given_mode != nullptr ? *given_mode : mode_for_size(picture);
  Numbering numbering = number_colours(picture, mode, options.mode);
  const std::uint8_t reported_mode = options.mode.value_or(numbering.mode);
  auto screen = options.dither && mode.kind == ModeKind::vga_256_colours
                    ? dithered_screen(picture)
                    : numbered_screen(picture, numbering, reported_mode, file_size.height);
  if (!screen)
    return Unexpected(screen.error());
  return ScreenSnapshot{reported_mode, 0, *std::move(screen),
                        notes_on(picture, file_size.width, mode, numbering, options)};
}

}  // namespace huetrace::host
