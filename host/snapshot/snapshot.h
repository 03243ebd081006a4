// SPDX-License-Identifier: MIT
// Screen snapshots: a screen read from a file, ready to be put into the virtual PC's display before
// a dump. Each file format has one loader that turns bytes into a ScreenSnapshot or a typed error;
// nothing here touches a Pc.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "host/expected/expected.h"

namespace huetrace::host {

enum class SnapshotFormat { bin, xbin, vcsa, png, ansi };

// What the user said about the screen; a loader checks that it fits the file.
struct SnapshotOptions {
  std::optional<SnapshotFormat> format;  // else chosen by the file's name
  std::optional<std::uint8_t> mode;      // as the BIOS reports it, bit 7 allowed
  std::uint8_t page = 0;                 // the active display page
  bool mono = false;                     // a text screen on the monochrome adapter (mode 7)
  std::optional<std::uint8_t> columns;   // 40 or 80, for text
  bool dither = false;  // a 256-colour picture's shading kept by error diffusion over 16 colours
  bool utf8 = false;    // ANSI text in UTF-8, else UTF-8 only when its bytes say so
  // Text that is one screen this tall (a terminal's), else a screen every 25 rows.
  std::optional<std::uint16_t> screen_rows;
};

// Display memory of a text mode from its first byte: character and attribute pairs, row by row,
// every page the file holds. A screen of another size than its mode's (wider than 80 columns,
// taller than 25 rows) gives it, and has one page.
struct TextScreen {
  std::vector<std::uint8_t> memory;
  std::uint16_t columns = 0;  // 0: the mode's own size
  std::uint16_t rows = 0;
};

// Colour numbers of display page 0, row by row.
struct GraphicsScreen {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::vector<std::uint8_t> pixels;
};

struct ScreenSnapshot {
  std::uint8_t mode = 0;  // as the BIOS reports it, bit 7 allowed
  std::uint8_t page = 0;  // active display page
  std::variant<TextScreen, GraphicsScreen> screen;
  std::vector<std::string> notes;  // things the user should know, e.g. a console that was cropped
};

enum class SnapshotErrorKind {
  unreadable,        // the file cannot be read
  unknown_format,    // no loader for the file
  truncated,         // the data ends early
  malformed,         // the data contradicts its format
  oversized,         // more than the display memory it goes into
  unsupported_size,  // a size no printed mode has
  unmatched_colour,  // a picture's colour is far from every colour of its mode
  conflicting_option,
};

struct SnapshotError {
  SnapshotErrorKind kind = SnapshotErrorKind::malformed;
  std::string file;  // empty when the bytes came from nowhere in particular
  std::string reason;

  std::string message() const { return file.empty() ? reason : file + ": " + reason; }
};

using SnapshotResult = Expected<ScreenSnapshot, SnapshotError>;
// The screens a file holds, in turn: a picture holds one; text holds one for every 25 rows (every
// page, for a file of display memory pages).
using SnapshotScreens = std::vector<ScreenSnapshot>;
using SnapshotScreensResult = Expected<SnapshotScreens, SnapshotError>;

// One loader per format, over the whole file's bytes; a text file gives its first screen, with a
// note when it holds more.
SnapshotResult load_bin(std::span<const std::uint8_t> bytes, const SnapshotOptions& options);
// As the XBin format description lays a file out: the "XBIN" id and end-of-file byte, width,
// height, font height and flags, then the palette, the font and the cells the flags announce.
SnapshotResult load_xbin(std::span<const std::uint8_t> bytes, const SnapshotOptions& options);
SnapshotResult load_vcsa(std::span<const std::uint8_t> bytes, const SnapshotOptions& options);
SnapshotResult load_png(std::span<const std::uint8_t> bytes, const SnapshotOptions& options);
// ECMA-48 sequences as the DOS console's ANSI driver shows them (private/snapshot_ansi.h), and a
// SAUCE record's width and flags.
SnapshotResult load_ansi(std::span<const std::uint8_t> bytes, const SnapshotOptions& options);

SnapshotResult load_snapshot(std::span<const std::uint8_t> bytes, SnapshotFormat format,
                             const SnapshotOptions& options);
// Every screen the snapshot holds, or only its first.
enum class ScreensWanted { first, every };
SnapshotScreensResult load_snapshot_screens(std::span<const std::uint8_t> bytes,
                                            SnapshotFormat format, const SnapshotOptions& options,
                                            ScreensWanted wanted);

// "bin", "xb", "vcsa", "png", "ans" or "ansi" (the extensions without their dot, any case); text
// art's "asc", "diz" and "nfo" are ANSI too.
std::optional<SnapshotFormat> snapshot_format_named(std::string_view name);

// Reads the file (a device such as /dev/vcsa too, or standard input for "-",
// files::standard_stream) and loads it in the format the options or the file's extension give; a
// character device named vcsa* is a console dump. Errors name the file.
SnapshotResult load_snapshot_file(const std::filesystem::path& path,
                                  const SnapshotOptions& options);
SnapshotScreensResult load_snapshot_file_screens(const std::filesystem::path& path,
                                                 const SnapshotOptions& options,
                                                 ScreensWanted wanted);

}  // namespace huetrace::host
