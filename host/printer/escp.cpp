// SPDX-License-Identifier: MIT
#include "host/printer/escp.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string_view>

#include "platform/ascii.h"

namespace huetrace::printer {
namespace {

// How the parameters of an ESC command are laid out.
enum class Layout : std::uint8_t {
  unknown,           // not an ESC/P command: ESC and the byte only
  fixed,             // a fixed number of parameter bytes
  bit_image,         // ESC * m nL nH, then columns x bytes per column
  eight_dot_image,   // ESC K/L/Y/Z nL nH, then one byte per column
  nine_dot_image,    // ESC ^ m nL nH, then two bytes per column
  raster,            // ESC . c v h m nL nH, then m rows, as they are or in runs (c 1)
  extended,          // ESC ( c nL nH, then nL + 256 nH bytes
  nul_list,          // ESC B / D: values up to a NUL, at most 32 of them
  counted_nul_list,  // ESC b n: the same after one channel byte
  page_length,       // ESC C n, or ESC C NUL n (inches)
};

struct CommandShape {
  Layout layout = Layout::unknown;
  std::uint8_t parameters = 0;
};

constexpr std::array<CommandShape, 256> command_shapes = [] {
  std::array<CommandShape, 256> shapes{};
  auto fixed = [&](const char* commands, std::uint8_t parameters) {
    for (const char* c = commands; *c != '\0'; ++c) {
      shapes[static_cast<std::uint8_t>(*c)] = {Layout::fixed, parameters};
    }
  };
  fixed("@012456789<=>#EFGHMOPTg\x0E\x0F", 0);
  fixed("3+AJjxktr!-WwUSlQNapqIR/%ism ", 1);
  shapes[0x19] = {Layout::fixed, 1};  // ESC EM: cut-sheet feeder
  fixed("\\$?cef", 2);
  fixed(":X", 3);
  shapes['*'] = {Layout::bit_image, 3};
  for (char c : {'K', 'L', 'Y', 'Z'}) {
    shapes[static_cast<std::uint8_t>(c)] = {Layout::eight_dot_image, 2};
  }
  shapes['^'] = {Layout::nine_dot_image, 3};
  shapes['.'] = {Layout::raster, 6};
  shapes['('] = {Layout::extended, 3};
  shapes['B'] = {Layout::nul_list, 0};
  shapes['D'] = {Layout::nul_list, 0};
  shapes['b'] = {Layout::counted_nul_list, 1};
  shapes['C'] = {Layout::page_length, 1};
  return shapes;
}();

constexpr std::size_t max_list_values = 32;

constexpr std::size_t word_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | static_cast<std::size_t>(bytes[at + 1]) << 8;
}

// The length of the ESC/P list that starts at `from`: its values and the NUL that ends it.
std::optional<std::size_t> list_end(std::span<const std::uint8_t> bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] == 0) {
      return i + 1;
    }
    if (i - from + 1 == max_list_values) {
      return i + 1;
    }
  }
  return std::nullopt;
}

namespace raster {
struct Run {
  std::uint8_t byte = 0;
  std::size_t times = 0;
};
constexpr std::uint8_t uncompressed = 0;
constexpr std::uint8_t run_length = 1;
constexpr std::size_t header = 8;  // ESC . c v h m nL nH

std::size_t data_bytes(std::span<const std::uint8_t> command) {
  return command[5] * ((word_at(command, 6) + 7) / 8);
}

// Runs of ESC . 1: a count byte n below 128 takes the n + 1 bytes after it as they are; n from 128
// takes the next byte 257 - n times. Hands `emit` each piece (a Run, or the literal bytes), and
// returns where the runs that give `needed` bytes end, or nothing while they are incomplete.
template <typename Emit>
std::optional<std::size_t> runs_end(std::span<const std::uint8_t> bytes, std::size_t from,
                                    std::size_t needed, const Emit& emit) {
  std::size_t made = 0;
  std::size_t at = from;
  while (made < needed) {
    if (at >= bytes.size()) {
      return std::nullopt;
    }
    const std::uint8_t count = bytes[at];
    const std::size_t length = count < 128 ? count + 1u : 257u - count;
    const std::size_t taken = count < 128 ? length : 1;
    if (at + 1 + taken > bytes.size()) {
      return std::nullopt;
    }
    const std::size_t kept = std::min(length, needed - made);
    if (count < 128) {
      emit(bytes.subspan(at + 1, kept));
    } else {
      emit(Run{bytes[at + 1], kept});
    }
    made += kept;
    at += 1 + taken;
  }
  return at;
}

struct Ignore {
  void operator()(std::span<const std::uint8_t>) const {}
  void operator()(Run) const {}
};

struct Append {
  std::vector<std::uint8_t>& out;
  void operator()(std::span<const std::uint8_t> literal) const {
    out.insert(out.end(), literal.begin(), literal.end());
  }
  void operator()(Run run) const { out.insert(out.end(), run.times, run.byte); }
};

}  // namespace raster

// The length of the command at the front of `bytes`, or nothing while it is incomplete.
std::optional<std::size_t> command_length(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    return std::nullopt;
  }
  if (bytes[0] != ascii::escape) {
    return 1;
  }
  if (bytes.size() < 2) {
    return std::nullopt;
  }
  const CommandShape shape = command_shapes[bytes[1]];
  const std::size_t header = 2 + shape.parameters;
  if (bytes.size() < header) {
    return std::nullopt;
  }
  std::size_t length = header;
  switch (shape.layout) {
    case Layout::unknown:
    case Layout::fixed:
      break;
    case Layout::bit_image:
      if (const auto density = bit_image_density(bytes[2])) {
        length += word_at(bytes, 3) * density->bytes_per_column();
      }
      break;
    case Layout::eight_dot_image:
    case Layout::extended:
      length += word_at(bytes, header - 2);
      break;
    case Layout::nine_dot_image:
      length += 2 * word_at(bytes, 3);
      break;
    case Layout::raster:
      if (bytes[2] == raster::uncompressed) {
        length += raster::data_bytes(bytes);
      } else if (bytes[2] == raster::run_length) {
        return raster::runs_end(bytes, header, raster::data_bytes(bytes), raster::Ignore{});
      }
      break;
    case Layout::nul_list:
    case Layout::counted_nul_list:
      return list_end(bytes, header);
    case Layout::page_length:
      length += bytes[2] == 0 ? 1 : 0;
      break;
  }
  if (bytes.size() < length) {
    return std::nullopt;
  }
  return length;
}

Command control_command(std::uint8_t code) {
  switch (code) {
    case ascii::carriage_return:
      return CarriageReturn{};
    case ascii::line_feed:
      return LineFeed{};
    case ascii::form_feed:
      return FormFeed{};
    case ascii::backspace:
      return Backspace{};
    case ascii::bell:
      return Bell{};
    default:
      if (code < 0x20 || code == ascii::del) {
        return Control{code};
      }
      return Text{code};
  }
}

// `bytes` holds exactly one whole command.
Command decode(std::span<const std::uint8_t> bytes) {
  if (bytes[0] != ascii::escape) {
    return control_command(bytes[0]);
  }
  const std::uint8_t command = bytes[1];
  switch (command) {
    case '@':
      return Reset{};
    case 'r':
      return SelectInk{bytes[2]};
    case '\\':
      return Skip{static_cast<std::int16_t>(word_at(bytes, 2))};
    case '3':
      return LineSpacing{bytes[2]};
    case '*':
      if (bit_image_density(bytes[2])) {
        return BitImage{bytes[2],
                        static_cast<std::uint16_t>(word_at(bytes, 3)),
                        {bytes.begin() + 5, bytes.end()}};
      }
      break;
    case 'K':
    case 'L':
    case 'Y':
    case 'Z': {
      constexpr std::string_view eight_dot_commands = "KLYZ";
      return BitImage{
          static_cast<std::uint8_t>(eight_dot_commands.find(static_cast<char>(command))),
          static_cast<std::uint16_t>(word_at(bytes, 2)),
          {bytes.begin() + 4, bytes.end()},
          command};
    }
    case '^':
      return NineDotImage{bytes[2],
                          static_cast<std::uint16_t>(word_at(bytes, 3)),
                          {bytes.begin() + 5, bytes.end()}};
    case '.':
      if (bytes[2] == raster::uncompressed || bytes[2] == raster::run_length) {
        RasterImage image{
            bytes[3], bytes[4], bytes[5], static_cast<std::uint16_t>(word_at(bytes, 6)), {}};
        if (bytes[2] == raster::uncompressed) {
          image.data.assign(bytes.begin() + raster::header, bytes.end());
        } else {
          image.data.reserve(raster::data_bytes(bytes));
          raster::runs_end(bytes, raster::header, raster::data_bytes(bytes),
                           raster::Append{image.data});
        }
        return image;
      }
      break;
    default:
      if (command_shapes[command].layout == Layout::fixed &&
          command_shapes[command].parameters <= 1) {
        return Setting{command, bytes.size() > 2 ? bytes[2] : std::uint8_t{0}};
      }
      break;
  }
  return Unknown{{bytes.begin(), bytes.end()}};
}

// Decodes every whole command at the front of `bytes`; returns how many bytes they took.
std::size_t decode_whole_commands(std::span<const std::uint8_t> bytes, std::vector<Command>& out) {
  std::size_t at = 0;
  while (const auto length = command_length(bytes.subspan(at))) {
    out.push_back(decode(bytes.subspan(at, *length)));
    at += *length;
  }
  return at;
}

}  // namespace

std::optional<Ink> SelectInk::ink() const {
  // Like ESC x and ESC k, ESC r takes its number as a byte value or as its ASCII digit.
  const int colour = n >= '0' ? n - '0' : n;
  if (colour < 0 || colour > static_cast<int>(Ink::green)) {
    return std::nullopt;
  }
  return static_cast<Ink>(colour);
}

std::optional<BitImageDensity> bit_image_density(std::uint8_t m) {
  switch (m) {
    case 0:
      return BitImageDensity{8, 60};
    case 1:
    case 2:
      return BitImageDensity{8, 120};
    case 3:
      return BitImageDensity{8, 240};
    case 4:
      return BitImageDensity{8, 80};
    case 5:
      return BitImageDensity{8, 72};
    case 6:
      return BitImageDensity{8, 90};
    case 7:
      return BitImageDensity{8, 144};
    case 32:
      return BitImageDensity{24, 60};
    case 33:
      return BitImageDensity{24, 120};
    case 38:
      return BitImageDensity{24, 90};
    case 39:
      return BitImageDensity{24, 180};
    case 40:
      return BitImageDensity{24, 360};
    default:
      return std::nullopt;
  }
}

void Parser::feed(std::span<const std::uint8_t> bytes, std::vector<Command>& out) {
  if (pending_.empty()) {
    const std::size_t used = decode_whole_commands(bytes, out);
    pending_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(used), bytes.end());
    return;
  }
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  const std::size_t used = decode_whole_commands(pending_, out);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

void Parser::finish(std::vector<Command>& out) {
  if (!pending_.empty()) {
    out.push_back(Truncated{std::move(pending_)});
    pending_.clear();
  }
}

std::vector<Command> parse(std::span<const std::uint8_t> stream) {
  std::vector<Command> commands;
  Parser parser;
  parser.feed(stream, commands);
  parser.finish(commands);
  return commands;
}

namespace {

void print_bytes(std::ostream& out, std::span<const std::uint8_t> bytes) {
  const char* separator = "";
  for (std::uint8_t b : bytes) {
    out << separator << "0x" << std::hex << static_cast<int>(b) << std::dec;
    separator = " ";
  }
}

struct CommandPrinter {
  std::ostream& out;
  void operator()(const Text& c) const {
    out << "Text{0x" << std::hex << int{c.code} << std::dec << "}";
  }
  void operator()(const CarriageReturn&) const { out << "CarriageReturn"; }
  void operator()(const LineFeed&) const { out << "LineFeed"; }
  void operator()(const FormFeed&) const { out << "FormFeed"; }
  void operator()(const Backspace&) const { out << "Backspace"; }
  void operator()(const Bell&) const { out << "Bell"; }
  void operator()(const Reset&) const { out << "Reset"; }
  void operator()(const SelectInk& c) const { out << "SelectInk{" << int{c.n} << "}"; }
  void operator()(const BitImage& c) const {
    out << "BitImage{" << int{c.density} << ", " << c.columns << " columns, " << c.data.size()
        << " bytes}";
  }
  void operator()(const NineDotImage& c) const {
    out << "NineDotImage{" << int{c.density} << ", " << c.columns << " columns, " << c.data.size()
        << " bytes}";
  }
  void operator()(const RasterImage& c) const {
    out << "RasterImage{" << int{c.rows} << " rows, " << c.columns << " columns, " << c.data.size()
        << " bytes}";
  }
  void operator()(const Skip& c) const { out << "Skip{" << c.units << "}"; }
  void operator()(const LineSpacing& c) const { out << "LineSpacing{" << int{c.n} << "}"; }
  void operator()(const Setting& c) const {
    out << "Setting{'" << static_cast<char>(c.command) << "', " << int{c.argument} << "}";
  }
  void operator()(const Control& c) const { out << "Control{" << int{c.code} << "}"; }
  void operator()(const Unknown& c) const {
    out << "Unknown{";
    print_bytes(out, c.bytes);
    out << "}";
  }
  void operator()(const Truncated& c) const {
    out << "Truncated{";
    print_bytes(out, c.bytes);
    out << "}";
  }
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const Command& command) {
  std::visit(CommandPrinter{out}, command);
  return out;
}

}  // namespace huetrace::printer
