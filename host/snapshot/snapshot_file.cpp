// Choosing the loader and reading the file, the device or standard input.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "host/snapshot/snapshot.h"

namespace huetrace::host {
namespace {

// Far more than any screen needs (32 KiB of text memory; a 640x350 picture compresses well; tall
// ANSI art), small enough to read whole.
constexpr std::size_t largest_snapshot_file = 16 * 1024 * 1024;

struct NamedFormat {
  std::string_view name;
  SnapshotFormat format;
};
constexpr NamedFormat named_formats[] = {
    {"bin", SnapshotFormat::bin}, {"xb", SnapshotFormat::xbin},  {"vcsa", SnapshotFormat::vcsa},
    {"png", SnapshotFormat::png}, {"ans", SnapshotFormat::ansi}, {"ansi", SnapshotFormat::ansi},
};

// The Linux console's devices, /dev/vcsa and /dev/vcsa1 to /dev/vcsa63.
constexpr std::string_view console_device_prefix = "vcsa";

// The bytes of one snapshot, with its format and the name errors give it.
struct SnapshotInput {
  std::vector<std::uint8_t> bytes;
  SnapshotFormat format = SnapshotFormat::bin;
};

std::optional<SnapshotFormat> format_of_path(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (!extension.empty())
    return snapshot_format_named(std::string_view(extension).substr(1));
  struct stat status {};
  if (path.filename().string().starts_with(console_device_prefix) &&
      ::stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode)) {
    return SnapshotFormat::vcsa;
  }
  return std::nullopt;
}

// Reads in pieces rather than by the size, which devices such as /dev/vcsa and pipes do not report.
std::optional<SnapshotError> read_all(std::FILE* file, std::vector<std::uint8_t>& bytes) {
  std::array<std::uint8_t, 64 * 1024> piece;
  std::size_t count = 0;
  while ((count = std::fread(piece.data(), 1, piece.size(), file)) > 0) {
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(count));
    if (bytes.size() > largest_snapshot_file) {
      return SnapshotError{SnapshotErrorKind::oversized,
                           {},
                           "is larger than " + std::to_string(largest_snapshot_file) +
                               " bytes, far more than any screen"};
    }
  }
  if (std::ferror(file))
    return SnapshotError{SnapshotErrorKind::unreadable, {}, "cannot be read"};
  return std::nullopt;
}

Expected<SnapshotInput, SnapshotError> read_input(const std::filesystem::path& path,
                                                  const SnapshotOptions& options) {
  const bool standard_input = path == standard_input_path;
  std::optional<SnapshotFormat> format = options.format;
  if (!format && !standard_input)
    format = format_of_path(path);
  if (!format) {
    return SnapshotError{
        SnapshotErrorKind::unknown_format,
        {},
        standard_input ? "no format: name the format of standard input with --format"
                       : "unknown snapshot format: name it by its extension (.bin, .xb, .vcsa, "
                         ".png, .ans) or with --format"};
  }
  SnapshotInput input{{}, *format};
  if (standard_input) {
    if (auto error = read_all(stdin, input.bytes))
      return *error;
    return input;
  }
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    return SnapshotError{SnapshotErrorKind::unreadable, {}, "is a folder, not a file"};
  // A FIFO would keep the reader waiting for whoever writes it; a console's /dev/vcsa, a
  // character device, is read as the file it is meant to be.
  if (std::filesystem::is_fifo(path, error) || std::filesystem::is_socket(path, error) ||
      std::filesystem::is_block_file(path, error)) {
    return SnapshotError{SnapshotErrorKind::unreadable, {}, "is a FIFO or socket, not a file"};
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return SnapshotError{SnapshotErrorKind::unreadable, {}, "cannot be opened"};
  auto failed = read_all(file, input.bytes);
  std::fclose(file);
  if (failed)
    return *failed;
  return input;
}

std::string name_of_input(const std::filesystem::path& path) {
  return path == standard_input_path ? "standard input" : path.string();
}

template <typename Result>
Result named(const std::filesystem::path& path, Result result) {
  if (auto* snapshot_error = std::get_if<SnapshotError>(&result))
    snapshot_error->file = name_of_input(path);
  return result;
}

}  // namespace

std::optional<SnapshotFormat> snapshot_format_named(std::string_view name) {
  for (const NamedFormat& named : named_formats) {
    if (std::equal(
            name.begin(), name.end(), named.name.begin(), named.name.end(),
            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
      return named.format;
    }
  }
  return std::nullopt;
}

SnapshotResult load_snapshot(std::span<const std::uint8_t> bytes, SnapshotFormat format,
                             const SnapshotOptions& options) {
  switch (format) {
    case SnapshotFormat::bin:
      return load_bin(bytes, options);
    case SnapshotFormat::xbin:
      return load_xbin(bytes, options);
    case SnapshotFormat::vcsa:
      return load_vcsa(bytes, options);
    case SnapshotFormat::png:
      return load_png(bytes, options);
    case SnapshotFormat::ansi:
      return load_ansi(bytes, options);
  }
  return SnapshotError{SnapshotErrorKind::unknown_format, {}, "unknown snapshot format"};
}

SnapshotScreensResult load_snapshot_screens(std::span<const std::uint8_t> bytes,
                                            SnapshotFormat format, const SnapshotOptions& options,
                                            ScreensWanted wanted) {
  if (format == SnapshotFormat::ansi && wanted == ScreensWanted::every)
    return load_ansi_screens(bytes, options);
  auto loaded = load_snapshot(bytes, format, options);
  if (auto* error = std::get_if<SnapshotError>(&loaded))
    return std::move(*error);
  return SnapshotScreens{std::get<ScreenSnapshot>(std::move(loaded))};
}

SnapshotResult load_snapshot_file(const std::filesystem::path& path,
                                  const SnapshotOptions& options) {
  auto input = read_input(path, options);
  if (auto* error = std::get_if<SnapshotError>(&input))
    return named<SnapshotResult>(path, std::move(*error));
  const auto& [bytes, format] = std::get<SnapshotInput>(input);
  return named(path, load_snapshot(bytes, format, options));
}

SnapshotScreensResult load_snapshot_file_screens(const std::filesystem::path& path,
                                                 const SnapshotOptions& options,
                                                 ScreensWanted wanted) {
  auto input = read_input(path, options);
  if (auto* error = std::get_if<SnapshotError>(&input))
    return named<SnapshotScreensResult>(path, std::move(*error));
  const auto& [bytes, format] = std::get<SnapshotInput>(input);
  return named(path, load_snapshot_screens(bytes, format, options, wanted));
}

}  // namespace huetrace::host
