// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "host/snapshot/private/snapshot_ansi.h"
#include "host/snapshot/private/snapshot_text.h"
#include "host/snapshot/private/snapshot_utf8.h"
#include "host/snapshot/snapshot_modes.h"
#include "host/snapshot/snapshot_palette.h"
#include "platform/ascii.h"

namespace huetrace::host {
namespace {

constexpr std::uint16_t tab_stop = 8;
constexpr std::uint8_t last_ascii = 0x7F;
constexpr unsigned largest_parameter = 65535;

// Escape sequences by the byte after ESC.
constexpr std::uint8_t control_sequence_introducer = '[';
constexpr std::uint8_t operating_system_command = ']';
constexpr std::array<std::uint8_t, 4> string_introducers{'P', 'X', '^', '_'};  // DCS SOS PM APC
constexpr std::uint8_t string_terminator = '\\';                               // after ESC

// The bytes of a control sequence: parameters, then intermediates, then one final byte.
constexpr bool is_parameter_byte(std::uint8_t byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
constexpr bool is_intermediate_byte(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
constexpr bool is_final_byte(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
// An escape sequence of another kind ends in its first byte from 0x30 to 0x7E.
constexpr bool is_escape_final_byte(std::uint8_t byte) {
  return byte >= 0x30 && byte <= 0x7E;
}

// ANSI's colour order (black red green yellow blue magenta cyan white) as PC colour numbers.
constexpr std::array<std::uint8_t, 8> pc_colour_of_ansi{0, 4, 2, 6, 1, 5, 3, 7};

// The attribute byte of a PC text cell.
namespace text_attribute {
constexpr std::uint8_t colour_bits = 0x07;
constexpr std::uint8_t bright = 0x08;
constexpr unsigned background_shift = 4;
constexpr std::uint8_t blink = 0x80;  // or, with blinking switched off, a bright background
}  // namespace text_attribute

constexpr std::uint8_t default_foreground = 7;
constexpr std::uint8_t default_background = 0;

// The pen the art writes with. Colours are PC colour numbers 0 to 15.
struct Pen {
  std::uint8_t foreground = default_foreground;
  std::uint8_t background = default_background;
  bool bold = false;
  bool blink = false;
  bool reverse = false;

  std::uint8_t attribute(bool ice_colours) const {
    std::uint8_t front = foreground & text_attribute::colour_bits;
    std::uint8_t back = background & text_attribute::colour_bits;
    if (reverse)
      std::swap(front, back);
    const bool bright = bold || foreground > text_attribute::colour_bits;
    const bool bright_background = background > text_attribute::colour_bits;
    const bool blink_bit = blink || (ice_colours && bright_background);
    return static_cast<std::uint8_t>(front | (bright ? text_attribute::bright : 0) |
                                     back << text_attribute::background_shift |
                                     (blink_bit ? text_attribute::blink : 0));
  }
};

// One parameter of a control sequence, with its sub-parameters (38:2::255:0:0); an empty one
// (nothing between the separators) has no value.
using Parameter = std::vector<std::optional<unsigned>>;

std::vector<Parameter> parameters_of(std::span<const std::uint8_t> bytes) {
  std::vector<Parameter> parameters(1, Parameter(1));
  for (const std::uint8_t byte : bytes) {
    if (byte == ';') {
      parameters.emplace_back(1);
    } else if (byte == ':') {
      parameters.back().emplace_back();
    } else if (byte >= '0' && byte <= '9') {
      auto& value = parameters.back().back();
      value = std::min(value.value_or(0) * 10 + (byte - '0'), largest_parameter);
    }
  }
  return parameters;
}

// A count or position: the first value of a parameter, 1 when it is absent or 0.
unsigned count_of(const std::vector<Parameter>& parameters, std::size_t index) {
  if (index >= parameters.size())
    return 1;
  return std::max(parameters[index][0].value_or(1), 1u);
}

Rgb rgb_of_256_colour(unsigned index) {
  if (index < 232) {
    constexpr std::array<std::uint8_t, 6> levels{0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
    const unsigned cube = index - 16;
    return {levels[cube / 36], levels[cube / 6 % 6], levels[cube % 6]};
  }
  const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return {grey, grey, grey};
}

// 38;5;n and 38;2;r;g;b (also with colons) as a PC colour, from the values after the 38 or 48;
// `used` is how many of them the colour took.
std::optional<std::uint8_t> extended_colour(std::span<const std::optional<unsigned>> values,
                                            std::size_t& used, bool colon_form) {
  const auto value = [&](std::size_t at) { return at < values.size() ? values[at] : std::nullopt; };
  const auto byte_at = [&](std::size_t at) {
    return static_cast<std::uint8_t>(std::min(value(at).value_or(0), 255u));
  };
  switch (value(0).value_or(0)) {
    case 5: {
      used = 2;
      const auto index = value(1);
      if (!index || *index > 255)
        return std::nullopt;
      if (*index < 16) {
        const std::uint8_t colour = pc_colour_of_ansi[*index % 8];
        return static_cast<std::uint8_t>(*index < 8 ? colour : colour + 8);
      }
      return nearest_standard_colour(rgb_of_256_colour(*index));
    }
    case 2: {
      // The colon form may name a colour space before the three values: 38:2::r:g:b.
      const std::size_t first = colon_form && values.size() >= 5 ? 2 : 1;
      used = first + 3;
      return nearest_standard_colour({byte_at(first), byte_at(first + 1), byte_at(first + 2)});
    }
    default:
      used = 1;
      return std::nullopt;
  }
}

void select_graphic_rendition(Pen& pen, const std::vector<Parameter>& parameters) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const unsigned code = parameters[i][0].value_or(0);
    if (code == 38 || code == 48) {
      std::optional<std::uint8_t> colour;
      if (parameters[i].size() > 1) {
        std::size_t used = 0;
        colour = extended_colour(std::span(parameters[i]).subspan(1), used, true);
      } else {
        std::vector<std::optional<unsigned>> following;
        for (std::size_t j = i + 1; j < parameters.size() && following.size() < 5; ++j)
          following.push_back(parameters[j][0]);
        std::size_t used = 0;
        colour = extended_colour(following, used, false);
        i += std::min(used, following.size());
      }
      if (colour)
        (code == 38 ? pen.foreground : pen.background) = *colour;
      continue;
    }
    if (code == 0) {
      pen = Pen{};
    } else if (code == 1) {
      pen.bold = true;
    } else if (code == 5) {
      pen.blink = true;
    } else if (code == 7) {
      pen.reverse = true;
    } else if (code == 22) {
      pen.bold = false;
    } else if (code == 25) {
      pen.blink = false;
    } else if (code == 27) {
      pen.reverse = false;
    } else if (code >= 30 && code <= 37) {
      pen.foreground = pc_colour_of_ansi[code - 30];
    } else if (code == 39) {
      pen.foreground = default_foreground;
    } else if (code >= 40 && code <= 47) {
      pen.background = pc_colour_of_ansi[code - 40];
    } else if (code == 49) {
      pen.background = default_background;
    } else if (code >= 90 && code <= 97) {
      pen.foreground = static_cast<std::uint8_t>(pc_colour_of_ansi[code - 90] + 8);
    } else if (code >= 100 && code <= 107) {
      pen.background = static_cast<std::uint8_t>(pc_colour_of_ansi[code - 100] + 8);
    }
  }
}

std::string byte_label(std::uint8_t byte) {
  char label[8];
  std::snprintf(label, sizeof label, "%02Xh", byte);
  return label;
}

SnapshotError error_at(SnapshotErrorKind kind, std::size_t offset, const std::string& what) {
  return SnapshotError{kind, {}, "at offset " + std::to_string(offset) + ": " + what};
}

// The cursor over the grid. A cursor that wrote the last column waits past the end of its row:
// what writes or moves next first takes it to the start of the next row, while a line feed there
// only starts that row.
class AnsiScreen {
 public:
  explicit AnsiScreen(const AnsiLayout& layout) : layout_(layout) {}

  std::optional<SnapshotError> write(std::uint8_t character, std::size_t offset) {
    settle();
    if (auto error = reach_row(offset))
      return error;
    if (column_ < layout_.shown_columns)
      set_cell(row_, column_, character, pen_.attribute(layout_.ice_colours));
    ++column_;
    return std::nullopt;
  }

  void line_feed() {
    ++row_;
    column_ = 0;
  }
  void carriage_return() {
    settle();
    column_ = 0;
  }
  void tab() {
    settle();
    column_ = std::min<std::size_t>((column_ / tab_stop + 1) * tab_stop, layout_.wrap_columns);
  }

  // A control sequence; those that are not cursor moves, erasures or colours change nothing.
  std::optional<SnapshotError> control_sequence(std::span<const std::uint8_t> parameter_bytes,
                                                bool has_intermediates, std::uint8_t final,
                                                std::size_t offset) {
    const bool private_sequence = !parameter_bytes.empty() && parameter_bytes[0] >= '<';
    if (has_intermediates || private_sequence)
      return std::nullopt;
    const auto parameters = parameters_of(parameter_bytes);
    if (final == 'm') {
      select_graphic_rendition(pen_, parameters);
      return std::nullopt;
    }
    if (std::string_view("ABCDHfsuJK").find(static_cast<char>(final)) == std::string_view::npos)
      return std::nullopt;
    settle();
    const std::size_t last_row = tallest_text_art - 1;
    const std::size_t last_column = layout_.wrap_columns - 1u;
    const unsigned count = count_of(parameters, 0);
    switch (final) {
      case 'A':
        row_ -= std::min<std::size_t>(count, row_);
        break;
      case 'B':
        row_ = std::min<std::size_t>(row_ + count, last_row);
        break;
      case 'C':
        column_ = std::min<std::size_t>(column_ + count, last_column);
        break;
      case 'D':
        column_ -= std::min<std::size_t>(count, column_);
        break;
      case 'H':
      case 'f':
        row_ = std::min<std::size_t>(count, tallest_text_art) - 1;
        column_ = std::min<std::size_t>(count_of(parameters, 1), layout_.wrap_columns) - 1;
        break;
      case 's':
        saved_ = {row_, column_};
        break;
      case 'u':
        std::tie(row_, column_) = saved_;
        break;
      case 'J':
        if (parameters[0][0].value_or(0) == 2) {
          cells_.clear();
          row_ = column_ = 0;
        }
        break;
      case 'K':
        return erase_in_row(parameters[0][0].value_or(0), offset);
    }
    return std::nullopt;
  }

  AnsiArt art() && { return AnsiArt{layout_.shown_columns, std::move(cells_)}; }

 private:
  void settle() {
    if (column_ >= layout_.wrap_columns) {
      ++row_;
      column_ = 0;
    }
  }

  std::optional<SnapshotError> reach_row(std::size_t offset) {
    if (row_ >= tallest_text_art) {
      return error_at(SnapshotErrorKind::oversized, offset,
                      "the art goes on past row " + std::to_string(tallest_text_art) +
                          ", far taller than any art");
    }
    const std::size_t row_bytes = 2u * layout_.shown_columns;
    while (cells_.size() < (row_ + 1) * row_bytes) {
      cells_.push_back(blank_character);
      cells_.push_back(blank_attribute);
    }
    return std::nullopt;
  }

  void set_cell(std::size_t row, std::size_t column, std::uint8_t character,
                std::uint8_t attribute) {
    const std::size_t at = 2 * (row * layout_.shown_columns + column);
    cells_[at] = character;
    cells_[at + 1] = attribute;
  }

  // 0: from the cursor to the end of the row, 1: from its start to the cursor, 2: all of it.
  std::optional<SnapshotError> erase_in_row(unsigned part, std::size_t offset) {
    if (part > 2)
      return std::nullopt;
    if (auto error = reach_row(offset))
      return error;
    const std::size_t from = part == 0 ? column_ : 0;
    const std::size_t to = part == 1 ? column_ + 1 : layout_.shown_columns;
    for (std::size_t column = from; column < std::min<std::size_t>(to, layout_.shown_columns);
         ++column) {
      set_cell(row_, column, blank_character, pen_.attribute(layout_.ice_colours));
    }
    return std::nullopt;
  }

  AnsiLayout layout_;
  std::vector<std::uint8_t> cells_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;  // wrap_columns while waiting past the end of a row
  std::pair<std::size_t, std::size_t> saved_{0, 0};
  Pen pen_;
};

// Reads escape sequences and text from the bytes into the screen.
class AnsiParser {
 public:
  AnsiParser(std::span<const std::uint8_t> bytes, bool utf8, AnsiScreen& screen)
      : bytes_(bytes), utf8_(utf8), screen_(screen) {}

  std::optional<SnapshotError> run() {
    while (at_ < bytes_.size()) {
      const std::size_t offset = at_;
      const std::uint8_t byte = bytes_[at_++];
      std::optional<SnapshotError> error;
      switch (byte) {
        case ascii::escape:
          error = escape_sequence(offset);
          break;
        case ascii::line_feed:
          screen_.line_feed();
          break;
        case ascii::carriage_return:
          screen_.carriage_return();
          break;
        case ascii::tab:
          screen_.tab();
          break;
        default:
          error = utf8_ && byte > last_ascii ? write_utf8_character(offset)
                                             : screen_.write(byte, offset);
      }
      if (error)
        return error;
    }
    return std::nullopt;
  }

 private:
  // The cells of the character that starts at `start`, whose first byte was read.
  std::optional<SnapshotError> write_utf8_character(std::size_t start) {
    const auto decoded = decode_utf8(bytes_, start);
    const Cp437Cells cells = decoded ? cp437_cells(decoded->character) : Cp437Cells{{'?'}, 1};
    at_ = start + (decoded ? decoded->length : 1);
    for (std::uint8_t cell = 0; cell < cells.count; ++cell) {
      if (auto error = screen_.write(cells.codes[cell], start))
        return error;
    }
    return std::nullopt;
  }

  std::optional<SnapshotError> escape_sequence(std::size_t start) {
    if (at_ >= bytes_.size())
      return unfinished(start);
    const std::uint8_t kind = bytes_[at_++];
    if (kind == control_sequence_introducer)
      return control_sequence(start);
    if (kind == operating_system_command ||
        std::find(string_introducers.begin(), string_introducers.end(), kind) !=
            string_introducers.end()) {
      return skip_string(start, kind == operating_system_command);
    }
    std::uint8_t byte = kind;
    while (is_intermediate_byte(byte)) {
      if (at_ >= bytes_.size())
        return unfinished(start);
      byte = bytes_[at_++];
    }
    if (!is_escape_final_byte(byte))
      return broken(start, byte);
    return std::nullopt;
  }

  std::optional<SnapshotError> control_sequence(std::size_t start) {
    const std::size_t parameters_start = at_;
    while (at_ < bytes_.size() && is_parameter_byte(bytes_[at_]))
      ++at_;
    const auto parameters = bytes_.subspan(parameters_start, at_ - parameters_start);
    const std::size_t intermediates_start = at_;
    while (at_ < bytes_.size() && is_intermediate_byte(bytes_[at_]))
      ++at_;
    const bool has_intermediates = at_ != intermediates_start;
    if (at_ >= bytes_.size())
      return unfinished(start);
    const std::uint8_t final = bytes_[at_++];
    if (!is_final_byte(final))
      return broken(start, final);
    return screen_.control_sequence(parameters, has_intermediates, final, start);
  }

  // A command string runs to ESC \; an operating system command may also end in BEL.
  std::optional<SnapshotError> skip_string(std::size_t start, bool bell_ends) {
    while (at_ < bytes_.size()) {
      const std::uint8_t byte = bytes_[at_++];
      if (bell_ends && byte == ascii::bell)
        return std::nullopt;
      if (byte == ascii::escape && at_ < bytes_.size() && bytes_[at_] == string_terminator) {
        ++at_;
        return std::nullopt;
      }
    }
    return unfinished(start);
  }

  static SnapshotError unfinished(std::size_t start) {
    return error_at(SnapshotErrorKind::truncated, start,
                    "the art ends inside the escape sequence that starts there");
  }
  static SnapshotError broken(std::size_t start, std::uint8_t byte) {
    return error_at(SnapshotErrorKind::malformed, start,
                    "the escape sequence that starts there is broken by the byte " +
                        byte_label(byte) + ", which cannot be part of one");
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool utf8_;
  AnsiScreen& screen_;
};

}  // namespace

Expected<AnsiArt, SnapshotError> read_ansi_art(std::span<const std::uint8_t> bytes,
                                               const AnsiLayout& layout) {
  AnsiScreen screen(layout);
  if (auto error = AnsiParser(bytes, layout.utf8, screen).run())
    return Unexpected(*error);
  return std::move(screen).art();
}

}  // namespace huetrace::host
