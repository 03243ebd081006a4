// SPDX-License-Identifier: MIT
// Choosing the loader and reading the file, the device or standard input.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/files/user_file.h"
#include "host/snapshot/private/snapshot_screens.h"
#include "host/snapshot/private/snapshot_text.h"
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
    {"bin", SnapshotFormat::bin},
    {"xb", SnapshotFormat::xbin},
    {"vcsa", SnapshotFormat::vcsa},
    {"png", SnapshotFormat::png},
    {"ans", SnapshotFormat::ansi},
    {"ansi", SnapshotFormat::ansi},
    // Text art as art viewers take it: ANSI art, or plain text with its line ends.
    {"asc", SnapshotFormat::ansi},
    {"diz", SnapshotFormat::ansi},
    {"nfo", SnapshotFormat::ansi},
};

// The Linux console's devices, /dev/vcsa and /dev/vcsa1 to /dev/vcsa63.
constexpr std::string_view console_device_prefix = "vcsa";

// The bytes of one snapshot, with its format and the name errors give it.
struct SnapshotInput {
  std::vector<std::uint8_t> bytes;
  SnapshotFormat format = SnapshotFormat::bin;
};

// The format a file's name gives, or that of a console's device: a character device named vcsa*.
std::optional<SnapshotFormat> format_of_path(const std::filesystem::path& path,
                                             const struct stat& status) {
  const std::string extension = path.extension().string();
  if (!extension.empty())
    return snapshot_format_named(std::string_view(extension).substr(1));
  if (path.filename().string().starts_with(console_device_prefix) && S_ISCHR(status.st_mode))
    return SnapshotFormat::vcsa;
  return std::nullopt;
}

constexpr std::string_view not_a_file = "is a FIFO or socket, not a file";

Unexpected<SnapshotError> unreadable(std::string_view reason) {
  return Unexpected(SnapshotError{SnapshotErrorKind::unreadable, {}, std::string(reason)});
}

// What the system says went wrong, after the words that say what was being done.
Unexpected<SnapshotError> failed_because_of_errno(std::string_view doing) {
  return unreadable(std::string(doing) + ": " + std::strerror(errno));
}

// Reads in pieces rather than by the size, which devices such as /dev/vcsa and pipes do not report.
Expected<Done, SnapshotError> read_all(std::FILE* file, std::vector<std::uint8_t>& bytes) {
  std::array<std::uint8_t, 64 * 1024> piece;
  std::size_t count = 0;
  while ((count = std::fread(piece.data(), 1, piece.size(), file)) > 0) {
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(count));
    if (bytes.size() > largest_snapshot_file) {
      return Unexpected(SnapshotError{SnapshotErrorKind::oversized,
                                      {},
                                      "is larger than " + std::to_string(largest_snapshot_file) +
                                          " bytes, far more than any screen"});
    }
  }
  if (std::ferror(file))
    return failed_because_of_errno("cannot be read");
  return Done{};
}

struct ClosesFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, ClosesFile>;

Unexpected<SnapshotError> unknown_format(bool standard_input) {
  return Unexpected(SnapshotError{
      SnapshotErrorKind::unknown_format,
      {},
      standard_input ? "no format: name the format of standard input with --format"
                     : "unknown snapshot format: name it by its extension (.bin, .xb, .vcsa, "
                       ".png, .ans, .asc, .diz, .nfo) or with --format"});
}

Expected<SnapshotInput, SnapshotError> read_standard_input(const SnapshotOptions& options) {
  if (!options.format)
    return unknown_format(true);
  SnapshotInput input{{}, *options.format};
  if (auto read = read_all(stdin, input.bytes); !read)
    return Unexpected(std::move(read).error());
  return input;
}

// The file is opened before its format is looked for, so a file that is not there, or may not be
// read, says so rather than asking for a format.
Expected<SnapshotInput, SnapshotError> read_file(const std::filesystem::path& path,
                                                 const SnapshotOptions& options) {
  // Not waiting for a writer when the path is a FIFO, which is then refused.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat status {};
  if (descriptor < 0) {
    // A socket is not opened at all ("No such device or address").
    const int reason = errno;
    if (::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode))
      return unreadable(not_a_file);
    errno = reason;
    return failed_because_of_errno("cannot be opened");
  }
  const OpenFile file(::fdopen(descriptor, "rb"));
  if (!file) {
    const auto error = failed_because_of_errno("cannot be opened");
    ::close(descriptor);
    return error;
  }
  if (::fstat(descriptor, &status) != 0)
    return failed_because_of_errno("cannot be read");
  if (S_ISDIR(status.st_mode))
    return unreadable("is a folder, not a file");
  // A FIFO would keep the reader waiting for whoever writes it; a console's /dev/vcsa, a
  // character device, is read as the file it is meant to be.
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISBLK(status.st_mode))
    return unreadable(not_a_file);
  const std::optional<SnapshotFormat> format =
      options.format ? options.format : format_of_path(path, status);
  if (!format)
    return unknown_format(false);
  // A device is read as any file is, waiting for its bytes.
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  SnapshotInput input{{}, *format};
  if (auto read = read_all(file.get(), input.bytes); !read)
    return Unexpected(std::move(read).error());
  return input;
}

Expected<SnapshotInput, SnapshotError> read_input(const std::filesystem::path& path,
                                                  const SnapshotOptions& options) {
  return path == files::standard_stream ? read_standard_input(options) : read_file(path, options);
}

std::string name_of_input(const std::filesystem::path& path) {
  return path == files::standard_stream ? "standard input" : path.string();
}

template <typename Result>
Result named(const std::filesystem::path& path, Result result) {
  if (!result)
    result.error().file = name_of_input(path);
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

SnapshotScreensResult load_snapshot_screens(std::span<const std::uint8_t> bytes,
                                            SnapshotFormat format, const SnapshotOptions& options,
                                            ScreensWanted wanted) {
  switch (format) {
    case SnapshotFormat::bin:
      return bin_screens(bytes, options, wanted);
    case SnapshotFormat::xbin:
      return xbin_screens(bytes, options, wanted);
    case SnapshotFormat::vcsa:
      return vcsa_screens(bytes, options, wanted);
    case SnapshotFormat::ansi:
      return ansi_screens(bytes, options, wanted);
    case SnapshotFormat::png:
      break;
  }
  auto loaded = load_png(bytes, options);
  if (!loaded)
    return Unexpected(std::move(loaded).error());
  auto& picture = *loaded;
  if (wanted == ScreensWanted::every)
    picture.notes.push_back("a picture holds one screen: --all-screens does not apply to it");
  // Moved in: a list of one would copy the picture.
  SnapshotScreens screens;
  screens.push_back(std::move(picture));
  return screens;
}

SnapshotResult load_snapshot(std::span<const std::uint8_t> bytes, SnapshotFormat format,
                             const SnapshotOptions& options) {
  return first_screen(load_snapshot_screens(bytes, format, options, ScreensWanted::first));
}

SnapshotResult load_snapshot_file(const std::filesystem::path& path,
                                  const SnapshotOptions& options) {
  auto input = read_input(path, options);
  if (!input)
    return named<SnapshotResult>(path, Unexpected(std::move(input).error()));
  const auto& [bytes, format] = *input;
  return named(path, load_snapshot(bytes, format, options));
}

SnapshotScreensResult load_snapshot_file_screens(const std::filesystem::path& path,
                                                 const SnapshotOptions& options,
                                                 ScreensWanted wanted) {
  auto input = read_input(path, options);
  if (!input)
    return named<SnapshotScreensResult>(path, Unexpected(std::move(input).error()));
  const auto& [bytes, format] = *input;
  return named(path, load_snapshot_screens(bytes, format, options, wanted));
}

}  // namespace huetrace::host
