// Choosing the loader and reading the file.
#include <algorithm>
#include <cctype>
#include <fstream>

#include "host/snapshot/snapshot.h"

namespace huetrace::host {
namespace {

// Far more than any screen needs (32 KiB of text memory; a 640x350 picture compresses well),
// small enough to read whole.
constexpr std::size_t largest_snapshot_file = 16 * 1024 * 1024;

struct NamedFormat {
  std::string_view name;
  SnapshotFormat format;
};
constexpr NamedFormat named_formats[] = {
    {"bin", SnapshotFormat::bin},
    {"xb", SnapshotFormat::xbin},
    {"vcsa", SnapshotFormat::vcsa},
    {"png", SnapshotFormat::png},
};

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
  }
  return SnapshotError{SnapshotErrorKind::unknown_format, {}, "unknown snapshot format"};
}

SnapshotResult load_snapshot_file(const std::filesystem::path& path,
                                  const SnapshotOptions& options) {
  const auto failed = [&](SnapshotErrorKind kind, std::string reason) {
    return SnapshotError{kind, path.string(), std::move(reason)};
  };
  std::optional<SnapshotFormat> format = options.format;
  if (!format) {
    const std::string extension = path.extension().string();
    if (!extension.empty())
      format = snapshot_format_named(std::string_view(extension).substr(1));
  }
  if (!format) {
    return failed(SnapshotErrorKind::unknown_format,
                  "unknown snapshot format: name it by its extension (.bin, .xb, .vcsa, .png) or "
                  "with --format");
  }
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    return failed(SnapshotErrorKind::unreadable, "is a folder, not a file");
  }
  // A FIFO would keep the reader waiting for whoever writes it; a console's /dev/vcsa, a
  // character device, is read as the file it is meant to be.
  if (std::filesystem::is_fifo(path, error) || std::filesystem::is_socket(path, error) ||
      std::filesystem::is_block_file(path, error)) {
    return failed(SnapshotErrorKind::unreadable, "is a FIFO or socket, not a file");
  }
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return failed(SnapshotErrorKind::unreadable, "cannot be opened");
  // Read in pieces rather than by the file's size, which devices such as /dev/vcsa do not report.
  std::vector<std::uint8_t> bytes;
  std::array<char, 64 * 1024> piece;
  while (file.read(piece.data(), piece.size()) || file.gcount() > 0) {
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + file.gcount());
    if (bytes.size() > largest_snapshot_file) {
      return failed(SnapshotErrorKind::oversized, "is larger than " +
                                                      std::to_string(largest_snapshot_file) +
                                                      " bytes, far more than any screen");
    }
  }
  if (file.bad())
    return failed(SnapshotErrorKind::unreadable, "cannot be read");
  SnapshotResult result = load_snapshot(bytes, *format, options);
  if (auto* snapshot_error = std::get_if<SnapshotError>(&result))
    snapshot_error->file = path.string();
  return result;
}

}  // namespace huetrace::host
