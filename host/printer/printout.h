// SPDX-License-Identifier: MIT
// What a colour 24-pin ESC/P printer makes of a byte stream: pages of 180 dpi paper, as PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/expected/expected.h"

namespace huetrace::printer {

inline constexpr int dots_per_inch = 180;

// The printer's head: 24 pins 1/180 inch apart, or 9 pins 1/72 inch apart (feeds in 1/216 inch).
enum class PrintHead : std::uint8_t { twenty_four_pin, nine_pin };

// The paper: fanfold (8.5 inches wide, 14.9 for the wide carriage), or cut sheets of letter
// (8.5 x 11 inches) or A4 (210 x 297 mm) fed as one, whose length is the page length.
enum class PaperSize : std::uint8_t { fanfold, letter, a4 };
inline constexpr double a4_width_inches = 210 / 25.4;
inline constexpr double a4_length_inches = 297 / 25.4;

struct PageOptions {
  PrintHead head = PrintHead::twenty_four_pin;
  PaperSize paper = PaperSize::fanfold;
  // The paper drawn beside the printed width: the fanfold's tractor strips with their sprocket
  // holes and perforations, and the pale bands of greenbar paper under the print.
  bool tractor_strips = false;
  bool greenbar = false;
  bool wide_carriage = false;  // 13.6 inches printable (132 columns) instead of 8 (80 columns)
  std::optional<double> page_length_inches = 11.0;  // nothing: one continuous strip
  // The longest continuous strip, which is one picture: a stream that feeds further is refused.
  double strip_limit_inches = 200.0;
  // The most pages, far more than any real printout makes: a stream that goes further (garbage,
  // thousands of form feeds) is refused rather than rendered for minutes into as many files.
  std::size_t page_limit = 1000;
  std::filesystem::path font;  // every face's; empty: each face's own, from the system's fonts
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

// A command the printer model does not have, skipped by its known shape, and how often it came.
struct SkippedCommand {
  std::string name;  // "ESC ( K", "ESC * 39 on a 9-pin printer"
  std::size_t times = 0;
  friend bool operator==(const SkippedCommand&, const SkippedCommand&) = default;
};
// "ESC y is not a command of this printer: skipped; 3 times"
std::string describe(const SkippedCommand& skipped);

// Fanfold paper: 8.5 inches wide with 8 printable, or 14.9 with 13.6 (wide_carriage), the rest
// the sprocket strips either side.
inline constexpr double narrow_paper_inches = 8.5;
inline constexpr double wide_paper_inches = 14.9;

// What came of a stream besides its pages.
struct PrintoutSummary {
  double paper_width_inches = narrow_paper_inches;
  bool blank = true;                              // no dot was printed
  bool truncated = false;                         // the stream ended inside a command
  std::vector<IgnoredInkSelection> ignored_inks;  // by value, each once
  std::vector<SkippedCommand> skipped_commands;   // in the order first met
};

struct Printout : PrintoutSummary {
  std::vector<Page> pages;  // at least one
};

// Why a printout, or a page of it, was not made.
enum class PrintoutErrorKind {
  invalid_options,  // PageOptions or a resolution out of range
  strip_too_long,   // a continuous strip the stream feeds longer than
                    // PageOptions::strip_limit_inches
  too_many_pages,   // a stream that reaches a page after PageOptions::page_limit
  too_large,        // a page too large to make, or with more colours than a palette numbers
  no_font,          // text in the stream, and no font for it
  unwritable,       // a file of the printout that could not be written, or whose name was refused
};
struct PrintoutError {
  PrintoutErrorKind kind = PrintoutErrorKind::unwritable;
  std::string message;
  friend bool operator==(const PrintoutError&, const PrintoutError&) = default;
};
template <typename T>
using PrintoutResult = host::Expected<T, PrintoutError>;

// Takes each page of a printout as soon as the printer has finished it, the first first; an error
// ends the printout.
class PageReceiver {
 public:
  virtual ~PageReceiver() = default;
  virtual PrintoutResult<host::Done> take(Page page) = 0;
};

// The width of the paper a printout is on, as PageOptions choose it.
double paper_width_inches(const PageOptions& options);

// A page of the printed width as the paper shows it, by PageOptions::tractor_strips and greenbar:
// as wide as the paper with its strips, the bands counted from `first_row` of the printout.
Page dressed_as_paper(Page page, const PageOptions& options, long long first_row);

// Renders the stream, handing `receiver` each page (at least one) as it is finished, so that only
// the page being printed is held. Fails for options out of range, a strip too long, a page past
// the limit (before it is handed on), a stream that holds text when no font can be loaded, and
// whatever `receiver` refuses.
PrintoutResult<PrintoutSummary> render_stream(std::span<const std::uint8_t> stream,
                                              const PageOptions& options, PageReceiver& receiver);
// Every page at once; fails as above.
PrintoutResult<Printout> render_stream(std::span<const std::uint8_t> stream,
                                       const PageOptions& options);

// The page resampled to another resolution: shrinking averages areas; enlarging draws each dot as
// the round dot of 1/180 inch a pin leaves, with the paper showing where four dots meet. Fails
// when the result would be too large, or hold more colours than a palette can.
PrintoutResult<Page> scale_to_dpi(const Page& page, int dpi);
// The same, shrinking into the page's own pixels, which spares a page of memory.
PrintoutResult<Page> scale_to_dpi(Page&& page, int dpi);

// A palette PNG (of 1, 2, 4 or 8 bits a pixel, as few as the colours need) for up to 256 colours,
// else RGB; fails only when libpng does (out of memory).
PrintoutResult<std::vector<std::uint8_t>> encode_png(const Page& page);
// The error names the file and the reason.
PrintoutResult<host::Done> write_png(const Page& page, const std::filesystem::path& path);

// What a PDF says of itself.
struct DocumentInfo {
  std::string title;
  std::string creator;  // the program that made it
};

// Whether the printout goes to `path` as a PDF (its extension is .pdf) rather than PNG pages.
bool names_pdf(const std::filesystem::path& path);
// Whether `path` names a form a printout is written in: a PDF (.pdf) or PNG (.png, or a name
// without an extension such as /dev/stdout). Any other extension names a form never written.
bool names_printout_form(const std::filesystem::path& path);
// The files a printout goes to: `path` itself for a PDF or one page, else one PNG per page with
// its number before the extension (out.png: out-1.png, out-2.png, ...).
std::vector<std::filesystem::path> page_files(const std::filesystem::path& path, std::size_t pages);
// What a printout of several files went to, for the user, who may find numbered pages of an
// earlier, longer printout beside them: "out.png: 5 pages, out-1.png to out-5.png". Nothing when
// it went to one file.
std::optional<std::string> describe_page_files(const std::filesystem::path& path,
                                               std::size_t pages);

// Writes the pages of a printout, at a resolution, as they come: to a PDF of a page for each, on
// the fanfold the printout is printed on, each page's picture with its printable width in the
// middle; or to PNG pages, the files page_files names. No old file is replaced before finish(), so
// a failure on the way keeps them all. take() fails naming the file and the reason, for a page too
// large to make at the resolution, and for a name `check_name` refuses.
class PrintoutWriter : public PageReceiver {
 public:
  struct Destination {
    std::filesystem::path path;
    int dpi = dots_per_inch;
    DocumentInfo info;  // for a PDF
    double paper_width_inches = narrow_paper_inches;
    // Called with the name of each file before it is written; the reason to refuse it.
    std::function<host::Expected<host::Done>(const std::filesystem::path&)> check_name;
  };
  // Fails when the PDF cannot be begun.
  static PrintoutResult<std::unique_ptr<PrintoutWriter>> to(Destination destination);

  // Puts the files in place of the old ones; fails naming a file and the reason.
  virtual PrintoutResult<host::Done> finish() = 0;
  virtual std::size_t pages() const = 0;  // taken so far
};

// The printout at `dpi` into `path`, as PrintoutWriter writes it.
PrintoutResult<host::Done> write_printout(const Printout& printout,
                                          const std::filesystem::path& path, int dpi,
                                          const DocumentInfo& info);

}  // namespace huetrace::printer
