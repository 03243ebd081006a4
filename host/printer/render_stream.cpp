// SPDX-License-Identifier: MIT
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
#include "host/printer/private/printer_state.h"
#include "host/printer/private/printout_errors.h"
#include "host/printer/private/styled_glyph.h"
#include "platform/ascii.h"

namespace huetrace::printer {
namespace {

constexpr double default_page_inches = 11.0;

long long inches_to_units(double inches) {
  return std::llround(inches * units_per_inch);
}

std::string inches(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

long long dot_of(long long units) {
  return units / units_per_dot;
}

// The commands that print the line's text before they are carried out (and so before CAN or DEL
// could take it back); the feeds print it too, as the head leaves the line.
bool prints_the_line(const Command& command) {
  return std::holds_alternative<CarriageReturn>(command) ||
         std::holds_alternative<Reset>(command) || std::holds_alternative<BitImage>(command) ||
         std::holds_alternative<NineDotImage>(command) ||
         std::holds_alternative<RasterImage>(command);
}

// A character placed on the line but not printed yet.
struct PendingCharacter {
  CellMask glyph;
  bool drawn;  // a box-drawing character
  TextStyle style;
  int width;  // the glyph's dots across before emphasis
  Placement at;
  Ink ink;
};

// The printer: its state, the paper and the pages torn off it.
class PrinterModel {
 public:
  PrinterModel(const PageOptions& options, PageReceiver& receiver)
      : options_(options),
        receiver_(receiver),
        state_(options),
        strip_limit_rows_(
            options.page_length_inches ? 0 : dot_of(inches_to_units(options.strip_limit_inches))),
        paper_(static_cast<int>(dot_of(state_.right_margin())),
               options.page_length_inches
                   ? static_cast<int>(dot_of(inches_to_units(*options.page_length_inches)))
                   : 0) {}

  void execute(const Command& command) {
    if (prints_the_line(command)) {
      print_line();
    }
    if (!state_.apply(command)) {
      std::visit([this](const auto& c) { draw(c); }, command);
    } else if (const auto* control = std::get_if<Control>(&command)) {
      take_back(control->code);
    }
    const std::vector<long long> new_pages = state_.take_new_pages();
    if (!line_.empty() && (!new_pages.empty() || line_.front().at.y != state_.y())) {
      print_line();
    }
    if (strip_limit_rows_ != 0 && dot_of(state_.y()) > strip_limit_rows_) {
      strip_too_long();
    }
    for (long long top : new_pages) {
      if (strip_limit_rows_ == 0) {
        tear_off_page(static_cast<int>(dot_of(top) - torn_rows_));
      }
    }
  }

  // The pages the printer has not finished yet: as many as the paper fed or printed on reaches
  // into, one at least; or the strip down to the lowest of those, a page long if blank.
  PrintoutSummary finish() {
    print_line();
    const long long length =
        std::max(paper_.inked_rows(), (state_.y() + units_per_dot - 1) / units_per_dot);
    if (strip_limit_rows_ != 0) {
      const auto blank_strip_rows = dot_of(inches_to_units(default_page_inches));
      hand_on(dressed_as_paper(
          paper_.tear_off(static_cast<int>(length > 0 ? length : blank_strip_rows)), options_, 0));
    } else {
      const auto page_rows = static_cast<int>(dot_of(state_.page_length()));
      while (pages_finished_ == 0 || torn_rows_ < length) {
        tear_off_page(page_rows);
      }
    }
    PrintoutSummary summary{
        paper_width_inches(options_), paper_.blank(), state_.truncated(), {}, state_.skipped()};
    const auto& ignored = state_.ignored_inks();
    for (std::size_t value = 0; value < ignored.size(); ++value) {
      if (ignored[value] != 0) {
        summary.ignored_inks.push_back({static_cast<std::uint8_t>(value), ignored[value]});
      }
    }
    return summary;
  }

 private:
  void draw(const Text& text) { draw_character(text.code); }
  // A control code ESC I 1 makes printable.
  void draw(const Control& control) { draw_character(control.code); }
  void draw_character(std::uint8_t code);
  void print_character(const PendingCharacter& character);
  // Prints the text of the line kept in hand.
  void print_line() {
    for (const PendingCharacter& character : line_) {
      print_character(character);
    }
    line_.clear();
  }
  // CAN takes back the line's text not printed yet, DEL its last character; the head returns to
  // where what was taken back began.
  void take_back(std::uint8_t code) {
    if (line_.empty() || (code != ascii::cancel && code != ascii::del)) {
      return;
    }
    const auto first = code == ascii::cancel ? line_.begin() : line_.end() - 1;
    state_.return_to(first->at.x);
    line_.erase(first, line_.end());
  }
  void draw(const BitImage& image);
  void draw(const NineDotImage& image);
  void draw(const RasterImage& image);
  template <typename Other>
  void draw(const Other&) {}

  void tear_off_page(int rows) {
    if (static_cast<std::size_t>(pages_finished_) == options_.page_limit) {
      stop_rendering(PrintoutErrorKind::too_many_pages, "the printout runs to more than " +
                                                            std::to_string(options_.page_limit) +
                                                            " pages, the most that are rendered");
    }
    hand_on(dressed_as_paper(paper_.tear_off(rows), options_, torn_rows_));
    torn_rows_ += rows;
    ++pages_finished_;
  }

  void hand_on(Page page) {
    if (auto taken = receiver_.take(std::move(page)); !taken)
      throw RenderingStopped{std::move(taken).error()};
  }

  void check_strip(long long bottom_row) const {
    if (strip_limit_rows_ != 0 && bottom_row > strip_limit_rows_) {
      strip_too_long();
    }
  }

  void print(long long x, long long y, int width, int height, Ink ink) {
    check_strip(y + height);
    paper_.print(static_cast<int>(x), y, width, height, ink);
  }

  [[noreturn]] void strip_too_long() const {
    stop_rendering(PrintoutErrorKind::strip_too_long,
                   "the printout feeds more than " + inches(options_.strip_limit_inches) +
                       " inches of paper, the most one continuous picture holds");
  }

  template <typename Rows>
  void print_dots(const Rows& rows, const Placement& at, Ink ink) {
    const long long left = dot_of(at.x);
    const long long top = dot_of(at.y);
    for (std::size_t row = 0; row < rows.size(); ++row) {
      // Runs of neighbouring dots go on the paper as one block.
      for (std::uint64_t bits = rows[row]; bits != 0;) {
        const int first = std::countr_zero(bits);
        const int length = std::countr_one(bits >> first);
        print(left + first, top + static_cast<long long>(row), length, 1, ink);
        bits &= length == 64 ? 0 : ~(((std::uint64_t{1} << length) - 1) << first);
      }
    }
  }

  // One column of 8 or 24 pins of the 24-pin head at `x`, the top pin in the highest bit.
  void print_24_pin_column(long long x, std::uint32_t pins, int pin_count) {
    if (pins == 0) {
      return;
    }
    // An 8-dot image fires every third pin, so each of its dots stands for three rows.
    const int rows_per_pin = 24 / pin_count;
    const long long top = dot_of(state_.y());
    check_strip(top + static_cast<long long>(pin_count - std::countr_zero(pins)) * rows_per_pin);
    paper_.print_pins(static_cast<int>(dot_of(x)), top, pins, pin_count, rows_per_pin,
                      state_.ink());
  }

  // One column of the 9-pin head, pins 1/72 inch apart, each a dot of 1/72 inch.
  void print_9_pin_column(long long x, std::uint32_t pins, int pin_count) {
    constexpr long long pin_pitch = units_of(1, 72);
    for (int pin = 0; pin < pin_count; ++pin) {
      if ((pins >> (pin_count - 1 - pin) & 1u) != 0) {
        const long long top = state_.y() + pin * pin_pitch;
        const long long top_row = dot_of(top);
        print(dot_of(x), top_row, 2, static_cast<int>(dot_of(top + pin_pitch) - top_row),
              state_.ink());
      }
    }
  }

  // The face chosen in letter quality; draft sets the sans-serif face on its own grid.
  const Typeface& typeface() {
    if (options_.font.empty()) {
      const TextStyle& style = state_.style();
      return Typeface::of_face(style.letter_quality ? style.typeface : sans_serif_face);
    }
    if (!own_typeface_) {
      own_typeface_ = Typeface::load(options_.font);
    }
    return *own_typeface_;
  }

  const PageOptions& options_;
  PageReceiver& receiver_;
  PrinterState state_;
  const long long strip_limit_rows_;  // 0: pages
  Paper paper_;
  long long pages_finished_ = 0;
  long long torn_rows_ = 0;
  std::optional<Typeface> own_typeface_;
  std::vector<PendingCharacter> line_;  // on one line, the order they came in
};

void PrinterModel::draw_character(std::uint8_t code) {
  const auto character = state_.character_of(code);
  if (!character) {
    return;
  }
  const Typeface& face = typeface();
  const Glyph* beyond =
      character->beyond_cp437 != 0 ? face.glyph_beyond_cp437(character->beyond_cp437) : nullptr;
  const Glyph& glyph = beyond ? *beyond : face.glyph(character->code);
  TextStyle style = state_.style();
  style.italic = style.italic || character->italic;
  PendingCharacter pending{glyph.dots, !beyond && is_drawn_character(character->code),
                           style,      static_cast<int>(dot_of(state_.glyph_width())),
                           {},         state_.ink()};
  if (style.proportional) {
    // As wide as the glyph's advance whatever the pitch or condensed, its dots moved to the left
    // of the cell they are centred in.
    const int advance = std::clamp(glyph.advance, 1, cell_width);
    pending.at = state_.place(state_.proportional_width(advance * units_per_dot));
    const int shift = (cell_width - advance) / 2;
    for (std::uint32_t& row : pending.glyph) {
      row >>= shift;
    }
    pending.width = state_.double_width() ? 2 * cell_width : cell_width;
  } else {
    pending.at = state_.place();
  }
  if (!line_.empty() && line_.front().at.y != pending.at.y) {
    print_line();  // the line was full: this character starts the next
  }
  line_.push_back(pending);
}

void PrinterModel::print_character(const PendingCharacter& character) {
  const TextStyle& style = character.style;
  const Placement& at = character.at;
  // Letter quality in the plain style at 10 an inch is the cell as it is.
  if (style == TextStyle{.letter_quality = true, .typeface = style.typeface} &&
      character.width == cell_width && state_.head() == PrintHead::twenty_four_pin) {
    print_dots(character.glyph, at, character.ink);
    return;
  }
  const DotMask mask =
      styled_glyph(character.glyph, character.drawn, style, character.width, state_.head());
  print_dots(mask.rows, at, character.ink);
  if (style.double_strike) {
    print_dots(mask.rows, at, character.ink);  // a second pass over the first darkens it
  }
  if (style.underline) {
    const int row = style.double_height ? 2 * underline_row : underline_row;
    print(dot_of(at.x), dot_of(at.y) + row,
          static_cast<int>(dot_of(at.x + at.width) - dot_of(at.x)), 1, character.ink);
  }
}

void PrinterModel::draw(const BitImage& image) {
  const std::uint8_t m = state_.density_of(image);
  const auto density = bit_image_density(m);
  if (!density) {
    return;
  }
  const bool nine_pin = state_.head() == PrintHead::nine_pin;
  if (nine_pin && density->pins == 24) {
    state_.skip("ESC * " + std::to_string(m) + " on a 9-pin printer");
    return;
  }
  const long long column_units = units_per_inch / density->columns_per_inch;
  const auto bytes_per_column = static_cast<std::size_t>(density->bytes_per_column());
  const std::size_t columns =
      std::min<std::size_t>(image.columns, image.data.size() / bytes_per_column);
  for (std::size_t column = 0; column < columns; ++column) {
    const long long at = state_.x() + static_cast<long long>(column) * column_units;
    if (at >= state_.right_margin()) {
      break;  // the printer drops dots beyond the right margin
    }
    // The column's pins, the highest in the most significant bit of the first byte.
    std::uint32_t pins = 0;
    for (std::size_t b = 0; b < bytes_per_column; ++b) {
      pins = pins << 8 | image.data[column * bytes_per_column + b];
    }
    // Whatever the density, a pin leaves its dot where the head is: at 90 columns an inch
    // there is paper between the dots, at 360 they overlap.
    if (nine_pin) {
      print_9_pin_column(at, pins, density->pins);
    } else {
      print_24_pin_column(at, pins, density->pins);
    }
  }
  state_.move_past_image(static_cast<long long>(image.columns) * column_units);
}

void PrinterModel::draw(const NineDotImage& image) {
  if (state_.head() != PrintHead::nine_pin) {
    state_.skip("ESC ^ on a 24-pin printer");
    return;
  }
  if (image.density > 1) {
    state_.skip("ESC ^ " + std::to_string(image.density));
    return;
  }
  const long long column_units = units_of(1, image.density == 0 ? 60 : 120);
  const std::size_t columns = std::min<std::size_t>(image.columns, image.data.size() / 2);
  for (std::size_t column = 0; column < columns; ++column) {
    const long long at = state_.x() + static_cast<long long>(column) * column_units;
    if (at >= state_.right_margin()) {
      break;
    }
    const std::uint32_t pins =
        static_cast<std::uint32_t>(image.data[2 * column]) << 1 | image.data[2 * column + 1] >> 7;
    print_9_pin_column(at, pins, 9);
  }
  state_.move_past_image(static_cast<long long>(image.columns) * column_units);
}

void PrinterModel::draw(const RasterImage& image) {
  // Dot spacings the head's steps do not hold whole are not drawn.
  if (image.vertical == 0 || image.horizontal == 0 || image.vertical % 5 != 0 ||
      image.horizontal % 5 != 0) {
    state_.skip("ESC . with a dot spacing of " + std::to_string(image.horizontal) + "/3600 inch");
    return;
  }
  const long long row_units = image.vertical * units_per_inch / 3600;
  const long long column_units = image.horizontal * units_per_inch / 3600;
  const std::size_t row_bytes = image.bytes_per_row();
  const std::size_t rows = std::min<std::size_t>(image.rows, image.data.size() / row_bytes);
  const long long last_column = std::min<long long>(
      image.columns, (state_.right_margin() - state_.x() + column_units - 1) / column_units);
  for (std::size_t row = 0; row < rows; ++row) {
    const long long y = dot_of(state_.y() + static_cast<long long>(row) * row_units);
    const std::uint8_t* bits = image.data.data() + row * row_bytes;
    // Runs of set dots go on the paper as one block each.
    for (long long column = 0; column < last_column;) {
      if ((bits[column / 8] >> (7 - column % 8) & 1) == 0) {
        ++column;
        continue;
      }
      long long end = column + 1;
      while (end < last_column && (bits[end / 8] >> (7 - end % 8) & 1) != 0) {
        ++end;
      }
      const long long left = dot_of(state_.x() + column * column_units);
      const long long right = dot_of(state_.x() + (end - 1) * column_units) + 1;
      print(left, y, static_cast<int>(right - left), 1, state_.ink());
      column = end;
    }
  }
  state_.move_past_image(static_cast<long long>(image.columns) * column_units);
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

std::string describe(const SkippedCommand& skipped) {
  return skipped.name + " is not a command of this printer: skipped; " +
         (skipped.times == 1 ? "once" : std::to_string(skipped.times) + " times");
}

double paper_width_inches(const PageOptions& options) {
  switch (options.paper) {
    case PaperSize::letter:
      return narrow_paper_inches;
    case PaperSize::a4:
      return a4_width_inches;
    case PaperSize::fanfold:
      break;
  }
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
