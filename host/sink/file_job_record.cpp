// SPDX-License-Identifier: MIT
#include "host/sink/file_job_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <string_view>
#include <utility>

#include "host/files/state_folder.h"

namespace huetrace::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* being_written = ".new";

struct Recorded {
  off_t start = 0;
  std::string path;
};

std::string record_name(const struct stat& status) {
  return std::to_string(status.st_dev) + "-" + std::to_string(status.st_ino);
}

// "START\nPATH\n"; none when the record is missing or damaged.
std::optional<Recorded> read_record(const fs::path& record) {
  std::ifstream file(record);
  std::string start, path;
  if (!std::getline(file, start) || !std::getline(file, path) || path.empty())
    return std::nullopt;
  Recorded recorded{0, path};
  const auto [end, error] =
      std::from_chars(start.data(), start.data() + start.size(), recorded.start);
  if (error != std::errc() || end != start.data() + start.size() || recorded.start < 0)
    return std::nullopt;
  return recorded;
}

std::string bytes_text(off_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

bool write_all(int descriptor, std::string_view text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t written = ::write(descriptor, text.data() + sent, text.size() - sent);
    if (written < 0 && errno != EINTR)
      return false;
    if (written > 0)
      sent += static_cast<std::size_t>(written);
  }
  return true;
}

// Makes `folder` durable: a record renamed into it survives the power going.
void sync_folder(const fs::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0)
    return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

FileJobRecord::FileJobRecord(int descriptor, const std::string& path, fs::path folder)
    : descriptor_(descriptor), path_(path), folder_(std::move(folder)) {
  struct stat status {};
  if (folder_.empty() || ::fstat(descriptor, &status) != 0)
    return;
  record_ = folder_ / record_name(status);
  written_ = record_.string() + being_written;
  std::error_code error;
  const fs::path absolute = fs::absolute(path_, error);
  contents_after_start_ = "\n" + (error ? path_ : absolute.string()) + "\n";
}

fs::path FileJobRecord::default_folder() {
  const fs::path state = files::state_folder();
  return state.empty() ? state : state / "jobs";
}

std::optional<std::string> FileJobRecord::cut_unfinished() const {
  if (record_.empty() || ::access(record_.c_str(), F_OK) != 0)
    return std::nullopt;
  const auto recorded = read_record(record_);
  // A record of another file that had this one's inode before (it was removed since) cuts
  // nothing.
  struct stat here {
  }, there{};
  const bool same_file = recorded && ::fstat(descriptor_, &here) == 0 &&
                         ::stat(recorded->path.c_str(), &there) == 0 &&
                         here.st_dev == there.st_dev && here.st_ino == there.st_ino;
  std::optional<std::string> said;
  if (same_file && here.st_size > recorded->start) {
    const off_t partial = here.st_size - recorded->start;
    if (::ftruncate(descriptor_, recorded->start) == 0) {
      said = path_ + ": the " + bytes_text(partial) +
             " of an unfinished printout were cut off (the program writing it ended in the "
             "middle of it)";
    } else {
      said = path_ + " ends in the " + bytes_text(partial) +
             " of an unfinished printout, which could not be cut off: " + std::strerror(errno);
    }
  }
  std::error_code ignored;
  fs::remove(record_, ignored);
  return said;
}

std::optional<std::string> FileJobRecord::begin(off_t start) const {
  if (record_.empty())
    return std::nullopt;
  const auto create = [&] {
    return ::open(written_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  };
  int descriptor = create();
  if (descriptor < 0 && errno == ENOENT) {
    std::error_code ignored;
    if (fs::create_directories(folder_, ignored))
      ::chmod(folder_.c_str(), 0700);
    descriptor = create();
  }
  std::array<char, 24> number{};
  const auto printed = std::to_chars(number.begin(), number.end(), start).ptr;
  bool kept = descriptor >= 0;
  kept = kept && write_all(descriptor, {number.data(), printed});
  kept = kept && write_all(descriptor, contents_after_start_);
  kept = kept && ::fsync(descriptor) == 0;
  if (descriptor >= 0)
    kept = ::close(descriptor) == 0 && kept;
  kept = kept && ::rename(written_.c_str(), record_.c_str()) == 0;
  if (!kept) {
    const std::string reason = std::strerror(errno);
    ::unlink(written_.c_str());
    return "no record of this printout could be kept in " + folder_.string() + " (" + reason +
           "): were it cut short, its part would stay in " + path_;
  }
  sync_folder(folder_);
  return std::nullopt;
}

void FileJobRecord::end() const {
  if (!record_.empty())
    ::unlink(record_.c_str());
}

std::vector<std::string> cut_unfinished_jobs(const fs::path& folder) {
  std::vector<std::string> said;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const fs::path record = entry.path();
    const auto recorded = read_record(record);
    if (record.extension() == being_written || !recorded) {
      fs::remove(record, error);  // never put in place, or damaged: it records nothing
      continue;
    }
    const std::string& path = recorded->path;
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 ||
        record_name(status) != record.filename().string()) {
      said.push_back(path + ": an unfinished printout to it was not cut off: " +
                     (descriptor < 0 ? std::string(std::strerror(errno))
                                     : std::string("it is another file now")));
      fs::remove(record, error);
    } else if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
      if (auto cut = FileJobRecord(descriptor, path, folder).cut_unfinished())
        said.push_back(std::move(*cut));
    }  // else a writer holds the file: the record is its own
    if (descriptor >= 0)
      ::close(descriptor);
  }
  return said;
}

}  // namespace huetrace::host
