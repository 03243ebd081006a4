// What a colour 24-pin ESC/P printer makes of a byte stream: pages of 180 dpi paper, as PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace huetrace::printer {

inline constexpr int dots_per_inch = 180;

struct PageOptions {
  bool wide_carriage = false;  // 13.6 inches printable (132 columns) instead of 8 (80 columns)
  std::optional<double> page_length_inches = 11.0;  // nothing: one continuous strip
  // Continuous paper has no end of its own; a stream that feeds further than this is cut off.
  double paper_limit_inches = 200.0;
  std::filesystem::path font;  // empty: DejaVu Sans Mono, looked for in the system's font folders
};

struct Rgb {
  std::uint8_t red = 255, green = 255, blue = 255;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One page (or the continuous strip), white where nothing printed. A printout has few colours (the
// inks and their mixes), so each pixel is the number of its colour in the page's palette.
struct Page {
  int width = 0;
  int height = 0;
  int dpi = dots_per_inch;
  std::vector<Rgb> palette;           // the colours on the page, each once
  std::vector<std::uint16_t> pixels;  // rows top first, a palette index each

  Rgb pixel(int x, int y) const;  // throws std::out_of_range off the page
  // The picture as three bytes a pixel, rows top first.
  std::vector<std::uint8_t> rgb() const;
};

struct Printout {
  std::vector<Page> pages;  // at least one
  bool blank = true;        // no dot was printed
  bool truncated = false;   // the stream ended inside a command
  bool paper_ran_out = false;
};

// Throws std::invalid_argument for options out of range, std::runtime_error when the stream holds
// text and no font can be loaded.
Printout render_stream(std::span<const std::uint8_t> stream, const PageOptions& options);

// The page resampled to another resolution (areas averaged when shrinking). Throws
// std::length_error when the result would be too large, or hold more colours than a palette can.
Page scale_to_dpi(const Page& page, int dpi);

// A palette PNG (of 1, 2, 4 or 8 bits a pixel, as few as the colours need) for up to 256 colours,
// else RGB.
std::vector<std::uint8_t> encode_png(const Page& page);
// Throws std::runtime_error naming the file and the reason.
void write_png(const Page& page, const std::filesystem::path& path);

// Where the pages of a printout go: `path` itself for one page, else one file per page with its
// number before the extension (out.png: out-1.png, out-2.png, ...).
std::vector<std::filesystem::path> page_files(const std::filesystem::path& path, std::size_t pages);
// Each page, at `dpi`, into its file; throws as write_png and scale_to_dpi do.
void write_pages(const Printout& printout, const std::vector<std::filesystem::path>& files,
                 int dpi);

}  // namespace huetrace::printer
