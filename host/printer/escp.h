// SPDX-License-Identifier: MIT
// ESC/P byte streams as typed commands, as the ESC/P command reference for 24-pin printers (ESC/P
// and ESC/P2) defines them: the control codes, ESC and its command byte, and each command's
// parameters.
//
// The parser knows the length of the common ESC/P commands of 24-pin printers, so a command the
// printer model does not render is still skipped whole and the stream stays in step. It is
// streaming: bytes may arrive in any pieces, and a command cut at the end of the stream comes out
// as Truncated. Tests of the dump engine use the same parser to assert on command sequences.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace huetrace::printer {

// The colours of a ribbon, as ESC r numbers them.
enum class Ink : std::uint8_t { black, magenta, cyan, violet, yellow, orange, green };

// A printable byte: a character of the code page (0x20-0x7E, 0x80-0xFF).
struct Text {
  std::uint8_t code = 0;
  friend bool operator==(const Text&, const Text&) = default;
};
struct CarriageReturn {
  friend bool operator==(const CarriageReturn&, const CarriageReturn&) = default;
};
struct LineFeed {
  friend bool operator==(const LineFeed&, const LineFeed&) = default;
};
struct FormFeed {
  friend bool operator==(const FormFeed&, const FormFeed&) = default;
};
struct Backspace {
  friend bool operator==(const Backspace&, const Backspace&) = default;
};
struct Bell {
  friend bool operator==(const Bell&, const Bell&) = default;
};
// ESC @
struct Reset {
  friend bool operator==(const Reset&, const Reset&) = default;
};
// ESC r n, n as sent. A ribbon has the colours 0 to 6, given as byte values or as the ASCII digits
// '0' to '6' (HT's closing line uses the digits); the printer ignores any other value, such as the
// 7 and 8 that HT's text dump sends for Brown and White.
struct SelectInk {
  std::uint8_t n = 0;
  // The ink n selects, or nothing for a value the printer ignores.
  std::optional<Ink> ink() const;
  friend bool operator==(const SelectInk&, const SelectInk&) = default;
};
// ESC * m nL nH and its data. ESC K, L, Y, Z arrive as densities 0 to 3, the ones they have until
// ESC ? gives them others, with their own letter as `command`.
struct BitImage {
  std::uint8_t density = 0;
  std::uint16_t columns = 0;
  std::vector<std::uint8_t> data;  // columns x bytes per column, each column top byte first
  std::uint8_t command = '*';
  friend bool operator==(const BitImage&, const BitImage&) = default;
};
// ESC ^ m nL nH and its data: the 9-dot graphics of 9-pin printers, two bytes a column (the
// first byte pins 1 to 8, the top bit of the second pin 9); m 0 is 60 columns an inch, 1 is 120.
struct NineDotImage {
  std::uint8_t density = 0;
  std::uint16_t columns = 0;
  std::vector<std::uint8_t> data;
  friend bool operator==(const NineDotImage&, const NineDotImage&) = default;
};
// ESC . c v h m nL nH and its data: raster graphics of m rows, each `columns` dots wide,
// `vertical` and `horizontal` the dot spacing in 1/3600 inch. The rows come decompressed (ESC . 1
// sends them as runs), ceil(columns / 8) bytes each, the leftmost dot in the top bit.
struct RasterImage {
  std::uint8_t vertical = 0;
  std::uint8_t horizontal = 0;
  std::uint8_t rows = 0;
  std::uint16_t columns = 0;
  std::vector<std::uint8_t> data;
  std::size_t bytes_per_row() const { return (columns + 7u) / 8u; }
  friend bool operator==(const RasterImage&, const RasterImage&) = default;
};
// ESC \ nL nH: a move relative to the print position, in quality-dependent units.
struct Skip {
  std::int16_t units = 0;
  friend bool operator==(const Skip&, const Skip&) = default;
};
// ESC 3 n: line spacing n/180 inch.
struct LineSpacing {
  std::uint8_t n = 0;
  friend bool operator==(const LineSpacing&, const LineSpacing&) = default;
};
// ESC and a command byte with no parameter or one (argument 0 when it takes none): ESC x, k, t,
// pitch, emphasis, the other line spacings.
struct Setting {
  std::uint8_t command = 0;
  std::uint8_t argument = 0;
  friend bool operator==(const Setting&, const Setting&) = default;
};
// A control code the printer model passes over (NUL, HT, SO, SI, DC2, DEL, ...).
struct Control {
  std::uint8_t code = 0;
  friend bool operator==(const Control&, const Control&) = default;
};
// Any other command, whole: known ones with longer parameters, and ESC with an unknown byte.
struct Unknown {
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const Unknown&, const Unknown&) = default;
};
// The bytes of a command the stream ended in the middle of.
struct Truncated {
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const Truncated&, const Truncated&) = default;
};

using Command = std::variant<Text, CarriageReturn, LineFeed, FormFeed, Backspace, Bell, Reset,
                             SelectInk, BitImage, NineDotImage, RasterImage, Skip, LineSpacing,
                             Setting, Control, Unknown, Truncated>;

// The bit-image densities of ESC *: pins fired per column and horizontal resolution.
struct BitImageDensity {
  int pins = 0;              // 8 or 24
  int columns_per_inch = 0;  // 60 to 360
  int bytes_per_column() const { return pins / 8; }
};
std::optional<BitImageDensity> bit_image_density(std::uint8_t m);

class Parser {
 public:
  // Appends the commands these bytes complete; a command still incomplete waits for more.
  void feed(std::span<const std::uint8_t> bytes, std::vector<Command>& out);
  // Ends the stream: an incomplete command becomes Truncated.
  void finish(std::vector<Command>& out);

 private:
  std::vector<std::uint8_t> pending_;
};

// A whole stream as commands.
std::vector<Command> parse(std::span<const std::uint8_t> stream);

// For test failure messages.
std::ostream& operator<<(std::ostream& out, const Command& command);

}  // namespace huetrace::printer
