// What a colour 24-pin ESC/P printer makes of a byte stream: pages of 180 dpi paper, as PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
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

// An ESC r value that is no ribbon colour, which the printer passes over, and how often it came.
struct IgnoredInkSelection {
  std::uint8_t value = 0;
  std::size_t times = 0;
  friend bool operator==(const IgnoredInkSelection&, const IgnoredInkSelection&) = default;
};
// "ESC r 07h is not a ribbon colour (0 to 6): a printer ignores it; 25 times"
std::string describe(const IgnoredInkSelection& ignored);

// Fanfold paper: 8.5 inches wide with 8 printable, or 14.9 with 13.6 (wide_carriage), the rest
// the sprocket strips either side.
inline constexpr double narrow_paper_inches = 8.5;
inline constexpr double wide_paper_inches = 14.9;

struct Printout {
  double paper_width_inches = narrow_paper_inches;
  std::vector<Page> pages;  // at least one
  bool blank = true;        // no dot was printed
  bool truncated = false;   // the stream ended inside a command
  bool paper_ran_out = false;
  std::vector<IgnoredInkSelection> ignored_inks;  // by value, each once
};

// Throws std::invalid_argument for options out of range, std::runtime_error when the stream holds
// text and no font can be loaded.
Printout render_stream(std::span<const std::uint8_t> stream, const PageOptions& options);

// The page resampled to another resolution: shrinking averages areas; enlarging draws each dot as
// the round dot of 1/180 inch a pin leaves, with the paper showing where four dots meet. Throws
// std::length_error when the result would be too large, or hold more colours than a palette can.
Page scale_to_dpi(const Page& page, int dpi);

// A palette PNG (of 1, 2, 4 or 8 bits a pixel, as few as the colours need) for up to 256 colours,
// else RGB.
std::vector<std::uint8_t> encode_png(const Page& page);
// Throws std::runtime_error naming the file and the reason.
void write_png(const Page& page, const std::filesystem::path& path);

// What a PDF says of itself.
struct DocumentInfo {
  std::string title;
  std::string creator;  // the program that made it
};
// The printout as one PDF of a page for each of its pages, on the fanfold the printout is printed
// on, each page's picture at `dpi` with its printable width in the middle. The file is replaced
// only once it is complete; throws std::runtime_error naming it and the reason, std::length_error
// for a page too large to make at `dpi`.
void write_pdf(const Printout& printout, const std::filesystem::path& path, int dpi,
               const DocumentInfo& info);

// Whether the printout goes to `path` as a PDF (its extension is .pdf) rather than PNG pages.
bool names_pdf(const std::filesystem::path& path);
// The files a printout goes to: `path` itself for a PDF or one page, else one PNG per page with
// its number before the extension (out.png: out-1.png, out-2.png, ...).
std::vector<std::filesystem::path> page_files(const std::filesystem::path& path, std::size_t pages);
// Each page, at `dpi`, into its file; throws as write_png and scale_to_dpi do.
void write_pages(const Printout& printout, const std::vector<std::filesystem::path>& files,
                 int dpi);
// The printout at `dpi` into the files page_files(path, ...) names, as PDF or as PNG pages.
void write_printout(const Printout& printout, const std::filesystem::path& path, int dpi,
                    const DocumentInfo& info);

}  // namespace huetrace::printer
