// SPDX-License-Identifier: MIT
#include "host/files/user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace huetrace::files {
namespace {

std::string size_text(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
    return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0)
    return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// Why a file of this type is not read, or nothing when it is.
std::optional<std::string> refusal(mode_t mode, Accepted accepted) {
  if (S_ISREG(mode))
    return std::nullopt;
  if (S_ISDIR(mode))
    return "is a folder, not a file";
  if (S_ISCHR(mode) && accepted == Accepted::plain_file_or_device)
    return std::nullopt;
  if (S_ISFIFO(mode) && accepted == Accepted::plain_file_or_pipe)
    return std::nullopt;
  return S_ISFIFO(mode) ? "is a FIFO, not a file" : "is a device or socket, not a file";
}

// The file a path names, also when it does not exist yet.
std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
  return error ? std::filesystem::absolute(path, error).lexically_normal() : file;
}

}  // namespace

host::Expected<std::vector<std::uint8_t>> read_user_descriptor(int descriptor,
                                                               const std::string& name,
                                                               ReadLimit limit, Accepted accepted) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0)
    return host::Unexpected("cannot read " + name + ": " + std::strerror(errno));
  if (const auto refused = refusal(status.st_mode, accepted))
    return host::Unexpected(name + " " + *refused);
  // Opened without waiting for a writer; the reads themselves may wait for one that is there.
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) != 0)
    ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    // One byte past the limit tells a file that is too long from one that fits exactly.
    const std::size_t wanted = std::min(sizeof buffer, limit.bytes + 1 - bytes.size());
    const ssize_t count = ::read(descriptor, buffer, wanted);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      return host::Unexpected("cannot read " + name + ": " + std::strerror(errno));
    if (count == 0)
      return bytes;
    bytes.insert(bytes.end(), buffer, buffer + count);
    if (bytes.size() > limit.bytes) {
      if (limit.longer_is_error)
        return host::Unexpected(name + " is larger than " + size_text(limit.bytes));
      bytes.resize(limit.bytes);
      return bytes;
    }
  }
}

host::Expected<std::vector<std::uint8_t>> read_user_file(const std::filesystem::path& path,
                                                         ReadLimit limit, Accepted accepted) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0)
    return host::Unexpected("cannot read " + path.string() + ": " + std::strerror(errno));
  auto read = read_user_descriptor(descriptor, path.string(), limit, accepted);
  ::close(descriptor);
  return read;
}

bool same_file(const std::filesystem::path& one, const std::filesystem::path& other) {
  struct stat first {
  }, second{};
  if (::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return resolved(one) == resolved(other);
}

}  // namespace huetrace::files
