// SPDX-License-Identifier: MIT
#include "host/files/replaced_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace huetrace::files {
namespace {

std::string failure(const std::filesystem::path& path, int error) {
  return "cannot write " + path.string() + ": " + std::strerror(error);
}

}  // namespace

host::Expected<ReplacedFile> ReplacedFile::create(const std::filesystem::path& path) {
  // A symbolic link stays one: the file it leads to is the one replaced.
  std::error_code ignored;
  const std::filesystem::path target = std::filesystem::is_symlink(path, ignored)
                                           ? std::filesystem::weakly_canonical(path, ignored)
                                           : path;
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode))
    return host::Unexpected(target.string() + " is a folder, not a file");
  if (exists && !S_ISREG(old.st_mode)) {
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor < 0)
      return host::Unexpected(failure(target, errno));
    return ReplacedFile(target, {}, descriptor);
  }
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path temporary = target;
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (descriptor >= 0) {
      if (exists)
        ::fchmod(descriptor, old.st_mode & 07777);  // the replacement keeps the old file's mode
      return ReplacedFile(target, std::move(temporary), descriptor);
    }
    if (errno != EEXIST || attempt == 100)
      return host::Unexpected(failure(target, errno));
  }
}

ReplacedFile::ReplacedFile(std::filesystem::path path, std::filesystem::path temporary,
                           int descriptor)
    : path_(std::move(path)), temporary_(std::move(temporary)), descriptor_(descriptor) {}

ReplacedFile::ReplacedFile(ReplacedFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      descriptor_(other.descriptor_) {
  other.descriptor_ = -1;
  other.temporary_.clear();
}

ReplacedFile::~ReplacedFile() {
  discard();
}

void ReplacedFile::discard() {
  if (descriptor_ >= 0)
    ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty())
    ::unlink(temporary_.c_str());
  temporary_.clear();
}

host::Expected<host::Done> ReplacedFile::write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return host::Unexpected(failure(path_, written < 0 ? errno : ENOSPC));
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return host::Done{};
}

host::Expected<host::Done> ReplacedFile::close() {
  if (descriptor_ < 0)
    return host::Done{};
  // On the disk before the rename, so that a crash cannot leave an empty file in the old one's
  // place; and a full disk may only show here.
  if ((!temporary_.empty() && ::fsync(descriptor_) != 0) ||
      ::close(std::exchange(descriptor_, -1)) != 0) {
    const int error = errno;
    discard();
    return host::Unexpected(failure(path_, error));
  }
  return host::Done{};
}

host::Expected<host::Done> ReplacedFile::put_in_place() {
  if (auto closed = close(); !closed)
    return closed;
  if (temporary_.empty())
    return host::Done{};
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    discard();
    return host::Unexpected(failure(path_, error));
  }
  temporary_.clear();
  return host::Done{};
}

host::Expected<host::Done> replace_file(const std::filesystem::path& path,
                                        std::span<const std::uint8_t> bytes) {
  auto created = ReplacedFile::create(path);
  return created.and_then([&](ReplacedFile& file) {
    return file.write(bytes).and_then([&](host::Done) { return file.put_in_place(); });
  });
}

void report_size_limit_as_write_error() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace huetrace::files
