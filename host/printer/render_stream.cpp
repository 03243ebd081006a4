#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "host/printer/escp.h"
#include "host/printer/printout.h"
#include "host/printer/private/glyphs.h"
#include "host/printer/private/paper.h"
#include "host/printer/private/printout_errors.h"

namespace huetrace::printer {
namespace {

// The head moves in 1/720 inch, the smallest step every ESC/P unit (1/60 to 1/360 inch, 1/240 for
// one bit-image density) is a whole number of; a dot of the paper is 4 of them.
constexpr int units_per_inch = 720;
constexpr int units_per_dot = units_per_inch / dots_per_inch;

constexpr int units_of_180ths(int n) {
  return n * (units_per_inch / 180);
}

constexpr int default_line_spacing = units_of_180ths(30);  // 1/6 inch
constexpr int ten_per_inch = units_per_inch / 10;
constexpr int draft_skip_unit = units_per_inch / 120;
constexpr int letter_quality_skip_unit = units_per_inch / 180;

constexpr double narrow_carriage_inches = 8.0;
constexpr double wide_carriage_inches = 13.6;
constexpr double default_page_inches = 11.0;

int inches_to_units(double inches) {
  return static_cast<int>(std::lround(inches * units_per_inch));
}

std::string inches(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

int dot_of(long long units) {
  return static_cast<int>(units / units_per_dot);
}

// The printer: its head, its settings and the paper.
class PrinterModel {
 public:
  PrinterModel(const PageOptions& options, PageReceiver& receiver)
      : options_(options),
        receiver_(receiver),
        right_margin_(
            inches_to_units(options.wide_carriage ? wide_carriage_inches : narrow_carriage_inches)),
        strip_limit_rows_(
            options.page_length_inches ? 0 : dot_of(inches_to_units(options.strip_limit_inches))),
        page_rows_(options.page_length_inches ? dot_of(inches_to_units(*options.page_length_inches))
                                              : 0),
        paper_(static_cast<int>(right_margin_ / units_per_dot), page_rows_) {}

  void execute(const Command& command) {
    std::visit([this](const auto& c) { apply(c); }, command);
  }

  // The pages the printer has not finished yet: as many as the paper fed or printed on reaches
  // into, one at least; or the strip down to the lowest of those, a page long if blank.
  PrintoutSummary finish() {
    const long long length =
        std::max(paper_.inked_rows(), (y_ + units_per_dot - 1) / units_per_dot);
    if (page_rows_ == 0) {
      const int blank_strip_rows = dot_of(inches_to_units(default_page_inches));
      hand_on(paper_.tear_off(length > 0 ? static_cast<int>(length) : blank_strip_rows));
    } else {
      const long long pages = std::max(1LL, (length + page_rows_ - 1) / page_rows_);
      while (pages_finished_ < pages) {
        tear_off_page();
      }
    }
    PrintoutSummary summary{paper_width_inches(options_), paper_.blank(), truncated_, {}};
    for (std::size_t value = 0; value < ignored_ink_times_.size(); ++value) {
      if (ignored_ink_times_[value] != 0) {
        summary.ignored_inks.push_back(
            {static_cast<std::uint8_t>(value), ignored_ink_times_[value]});
      }
    }
    return summary;
  }

 private:
  void apply(const Text& text) {
    if (x_ + pitch_ > right_margin_) {
      // A line full to the right margin goes on at the start of the next one.
      x_ = 0;
      feed(line_spacing_);
    }
    print_glyph(typeface().glyph(text.code));
    x_ += pitch_;
  }
  void apply(const CarriageReturn&) { x_ = 0; }
  void apply(const LineFeed&) {
    x_ = 0;
    feed(line_spacing_);
  }
  void apply(const FormFeed&) {
    const long long page =
        inches_to_units(options_.page_length_inches.value_or(default_page_inches));
    x_ = 0;
    feed((y_ / page + 1) * page - y_);
  }
  void apply(const Backspace&) {
    if (x_ >= pitch_) {
      x_ -= pitch_;
    }
  }
  void apply(const Bell&) {}
  void apply(const Reset&) {
    x_ = 0;
    ink_ = Ink::black;
    line_spacing_ = default_line_spacing;
    pitch_ = ten_per_inch;
    letter_quality_ = false;
  }
  void apply(const SelectInk& select) {
    if (const auto ink = select.ink()) {
      ink_ = *ink;
    } else {
      ++ignored_ink_times_[select.n];
    }
  }
  void apply(const BitImage& image);
  void print_columns(const BitImage& image, BitImageDensity density, int column_units);
  void apply(const Skip& skip) {
    const long long to = x_ + static_cast<long long>(skip.units) *
                                  (letter_quality_ ? letter_quality_skip_unit : draft_skip_unit);
    // The printer ignores a move beyond the margins.
    if (to >= 0 && to <= right_margin_) {
      x_ = to;
    }
  }
  void apply(const LineSpacing& spacing) { line_spacing_ = units_of_180ths(spacing.n); }
  void apply(const Setting& setting);
  void apply(const Control&) {}
  void apply(const Unknown&) {}
  void apply(const Truncated&) { truncated_ = true; }

  void feed(long long units) {
    y_ += units;
    if (strip_limit_rows_ != 0 && y_ > static_cast<long long>(strip_limit_rows_) * units_per_dot) {
      strip_too_long();
    }
    // The head never goes back up: a page above it is finished.
    while (page_rows_ != 0 && y_ / units_per_dot >= (pages_finished_ + 1) * page_rows_) {
      tear_off_page();
    }
  }

  void tear_off_page() {
    if (static_cast<std::size_t>(pages_finished_) == options_.page_limit) {
      stop_rendering(PrintoutErrorKind::too_many_pages, "the printout runs to more than " +
                                                            std::to_string(options_.page_limit) +
                                                            " pages, the most that are rendered");
    }
    hand_on(paper_.tear_off(page_rows_));
    ++pages_finished_;
  }

  void hand_on(Page page) {
    if (auto taken = receiver_.take(std::move(page)); !taken)
      throw RenderingStopped{std::move(taken).error()};
  }

  void print(int x, long long y, int width, int height) {
    if (strip_limit_rows_ != 0 && y + height > strip_limit_rows_) {
      strip_too_long();
    }
    paper_.print(x, y, width, height, ink_);
  }

  void print_pins(int x, long long top, std::uint32_t pins, int pin_count, int rows_per_pin) {
    if (pins == 0) {
      return;
    }
    const long long bottom =
        top + static_cast<long long>(pin_count - std::countr_zero(pins)) * rows_per_pin;
    if (strip_limit_rows_ != 0 && bottom > strip_limit_rows_) {
      strip_too_long();
    }
    paper_.print_pins(x, top, pins, pin_count, rows_per_pin, ink_);
  }

  [[noreturn]] void strip_too_long() const {
    stop_rendering(PrintoutErrorKind::strip_too_long,
                   "the printout feeds more than " + inches(options_.strip_limit_inches) +
                       " inches of paper, the most one continuous picture holds");
  }

  void print_glyph(const CellMask& glyph) {
    const int left = dot_of(x_);
    const long long top = y_ / units_per_dot;
    for (int row = 0; row < cell_height; ++row) {
      // Runs of neighbouring dots go on the paper as one block.
      for (std::uint32_t bits = glyph[row]; bits != 0;) {
        const int first = std::countr_zero(bits);
        const int length = std::countr_one(bits >> first);
        print(left + first, top + row, length, 1);
        bits &= ~(((1u << length) - 1) << first);
      }
    }
  }

  const Typeface& typeface() {
    if (options_.font.empty()) {
      return Typeface::system_default();
    }
    if (!own_typeface_) {
      own_typeface_ = Typeface::load(options_.font);
    }
    return *own_typeface_;
  }

  const PageOptions& options_;
  PageReceiver& receiver_;
  const long long right_margin_;
  const int strip_limit_rows_;  // 0: pages
  const int page_rows_;         // 0: one continuous strip
  Paper paper_;
  long long pages_finished_ = 0;
  std::optional<Typeface> own_typeface_;

  long long x_ = 0;  // the print position, in 1/720 inch from the left margin
  long long y_ = 0;  // the top pin's row, in 1/720 inch from the top of the paper
  Ink ink_ = Ink::black;
  long long line_spacing_ = default_line_spacing;
  long long pitch_ = ten_per_inch;
  bool letter_quality_ = false;  // draft at power-on and after ESC @
  bool truncated_ = false;
  std::array<std::size_t, 256> ignored_ink_times_{};  // by the value of ESC r
};

void PrinterModel::apply(const BitImage& image) {
  const auto density = bit_image_density(image.density);
  if (!density) {
    return;
  }
  const int column_units = units_per_inch / density->columns_per_inch;
  print_columns(image, *density, column_units);
  x_ = std::min(x_ + static_cast<long long>(image.columns) * column_units, right_margin_);
}

void PrinterModel::print_columns(const BitImage& image, BitImageDensity density, int column_units) {
  // An 8-dot image fires every third pin, so each of its dots stands for three rows.
  const int rows_per_dot = 24 / density.pins;
  const auto bytes_per_column = static_cast<std::size_t>(density.bytes_per_column());
  const std::size_t columns =
      std::min<std::size_t>(image.columns, image.data.size() / bytes_per_column);
  const long long top = y_ / units_per_dot;
  for (std::size_t column = 0; column < columns; ++column) {
    const long long at = x_ + static_cast<long long>(column) * column_units;
    if (at >= right_margin_) {
      break;  // the printer drops dots beyond the right margin
    }
    // Whatever the density, a pin leaves a dot of 1/180 inch where the head is: at 90 columns an
    // inch there is paper between the dots, at 360 they overlap.
    const int left = dot_of(at);
    // The column's pins, the highest in the most significant bit of the first byte.
    std::uint32_t pins = 0;
    for (std::size_t b = 0; b < bytes_per_column; ++b) {
      pins = pins << 8 | image.data[column * bytes_per_column + b];
    }
    print_pins(left, top, pins, density.pins, rows_per_dot);
  }
}

void PrinterModel::apply(const Setting& setting) {
  const int n = setting.argument;
  switch (setting.command) {
    case 'x':
      if (n == 0 || n == '0') {
        letter_quality_ = false;
      } else if (n == 1 || n == '1') {
        letter_quality_ = true;
      }
      break;
    case 'P':
      pitch_ = ten_per_inch;
      break;
    case 'M':
      pitch_ = units_per_inch / 12;
      break;
    case 'g':
      pitch_ = units_per_inch / 15;
      break;
    case '0':
      line_spacing_ = units_per_inch / 8;
      break;
    case '2':
      line_spacing_ = default_line_spacing;
      break;
    case 'A':
      line_spacing_ = static_cast<long long>(n) * (units_per_inch / 60);
      break;
    case '+':
      line_spacing_ = static_cast<long long>(n) * (units_per_inch / 360);
      break;
    case 'J':
      feed(units_of_180ths(n));
      break;
    default:
      break;  // typeface (ESC k), character table (ESC t) and the like change nothing drawn here
  }
}

}  // namespace

std::string describe(const IgnoredInkSelection& ignored) {
  constexpr std::string_view hex_digits = "0123456789ABCDEF";
  std::string text = "ESC r ";
  text += hex_digits[ignored.value >> 4];
  text += hex_digits[ignored.value & 0xF];
  text += "h is not a ribbon colour (0 to 6): a printer ignores it; ";
  text += ignored.times == 1 ? "once" : std::to_string(ignored.times) + " times";
  return text;
}

double paper_width_inches(const PageOptions& options) {
  return options.wide_carriage ? wide_paper_inches : narrow_paper_inches;
}

namespace {

PrintoutSummary rendered(std::span<const std::uint8_t> stream, const PageOptions& options,
                         PageReceiver& receiver) {
  PrinterModel printer(options, receiver);
  Parser parser;
  std::vector<Command> commands;
  // Pieces of the stream at a time, so that only one piece's commands are held at once.
  constexpr std::size_t piece = 64 * 1024;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    parser.feed(stream.subspan(at, std::min(piece, stream.size() - at)), commands);
    for (const Command& command : commands) {
      printer.execute(command);
    }
    commands.clear();
  }
  parser.finish(commands);
  for (const Command& command : commands) {
    printer.execute(command);
  }
  return printer.finish();
}

}  // namespace

PrintoutResult<PrintoutSummary> render_stream(std::span<const std::uint8_t> stream,
                                              const PageOptions& options, PageReceiver& receiver) {
  const auto within = [](double value, double low, double high) {
    return value >= low && value <= high;  // false for NaN too
  };
  const auto invalid = [](std::string message) {
    return host::Unexpected(PrintoutError{PrintoutErrorKind::invalid_options, std::move(message)});
  };
  if (options.page_length_inches && !within(*options.page_length_inches, 1, 100))
    return invalid("the page length must be from 1 to 100 inches");
  if (!within(options.strip_limit_inches, 1, 1000))
    return invalid("the strip limit must be from 1 to 1000 inches");
  if (options.page_limit == 0)
    return invalid("the page limit must be one page at least");
  try {
    return rendered(stream, options, receiver);
  } catch (const RenderingStopped& stopped) {
    return host::Unexpected(stopped.error);
  }
}

PrintoutResult<Printout> render_stream(std::span<const std::uint8_t> stream,
                                       const PageOptions& options) {
  struct Collector : PageReceiver {
    PrintoutResult<host::Done> take(Page page) override {
      pages.push_back(std::move(page));
      return host::Done{};
    }
    std::vector<Page> pages;
  } collector;
  return render_stream(stream, options, collector).transform([&](PrintoutSummary summary) {
    return Printout{std::move(summary), std::move(collector.pages)};
  });
}

}  // namespace huetrace::printer
