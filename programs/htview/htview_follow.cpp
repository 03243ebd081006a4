// SPDX-License-Identifier: MIT
#include "programs/htview/htview_follow.h"

#include "host/printer/printout_name.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <system_error>

namespace huetrace::htview {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Read in pieces no larger than this; a printout in hand is ended at the most a stream may hold.
constexpr std::size_t read_piece = std::size_t{1} << 20;
constexpr std::size_t most_in_hand = std::size_t{64} << 20;

// Which file the name stood for, and how far into it the printouts written go.
struct Progress {
  dev_t device = 0;
  ino_t inode = 0;
  std::uint64_t written_to = 0;
};

fs::path progress_file(const FollowSettings& settings) {
  return settings.folder / (".htview-follow-" + settings.stream.filename().string());
}

std::optional<Progress> read_progress(const fs::path& path) {
  std::ifstream in(path);
  Progress progress;
  std::uint64_t device = 0, inode = 0;
  if (!(in >> device >> inode >> progress.written_to))
    return std::nullopt;
  progress.device = static_cast<dev_t>(device);
  progress.inode = static_cast<ino_t>(inode);
  return progress;
}

// Written under another name and renamed, so a run stopped half-way leaves the old record.
void keep_progress(const fs::path& path, const Progress& progress) {
  const fs::path temporary = path.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << progress.device << ' ' << progress.inode << ' ' << progress.written_to << '\n';
    if (!out.flush())
      return;
  }
  std::error_code ignored;
  fs::rename(temporary, path, ignored);
}

class StopSignals {
 public:
  StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, &before_);
  }
  ~StopSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Waits this long for a stop; true when one came.
  bool wait(std::chrono::milliseconds time) const {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>((time - seconds).count() * 1'000'000)};
    return sigtimedwait(&set_, nullptr, &timeout) > 0;
  }

 private:
  sigset_t set_{}, before_{};
};

class Follower {
 public:
  Follower(const FollowSettings& settings, const WritePrintout& write, std::FILE* said)
      : settings_(settings),
        write_(write),
        said_(said),
        splitter_(settings.times),
        progress_path_(progress_file(settings)) {
    if (const auto kept = read_progress(progress_path_))
      progress_ = *kept;
  }

  // One look at the file: what it has gained since, split into printouts. False at its end.
  bool take_new_bytes() {
    struct stat now {};
    if (::stat(settings_.stream.c_str(), &now) != 0)
      return false;  // gone for now: an emulator may make it again
    const auto size = static_cast<std::uint64_t>(now.st_size);
    const bool same = now.st_dev == progress_.device && now.st_ino == progress_.inode;
    if (!started_) {
      // Where an earlier run left this file; a file it never saw is read from its start.
      started_ = true;
      read_to_ = same && size >= progress_.written_to ? progress_.written_to : 0;
      progress_ = Progress{now.st_dev, now.st_ino, read_to_};
    } else if (!same || size < read_to_) {
      // Another file under the name, or this one cut back: the printout in hand ends, and the
      // new contents are read from their start.
      end_in_hand();
      progress_ = Progress{now.st_dev, now.st_ino, 0};
      read_to_ = 0;
    }
    return size > read_to_ && read_from(size);
  }

  void notice_silence() {
    if (splitter_.silence_ends(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_arrival_))) {
      end_in_hand();
    }
  }

  void end_in_hand() {
    const bool prints = splitter_.holds_data();
    const std::size_t length = splitter_.end_in_hand();
    take_printout(length, prints);
  }

  int status() const { return status_; }

 private:
  bool read_from(std::uint64_t size) {
    const int descriptor = ::open(settings_.stream.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
      report(settings_.stream.string() + ": " + std::strerror(errno));
      return false;
    }
    std::vector<std::uint8_t> piece(std::min<std::uint64_t>(size - read_to_, read_piece));
    const ssize_t got =
        ::pread(descriptor, piece.data(), piece.size(), static_cast<off_t>(read_to_));
    ::close(descriptor);
    if (got <= 0)
      return false;
    piece.resize(static_cast<std::size_t>(got));
    read_to_ += piece.size();
    last_arrival_ = Clock::now();
    in_hand_.insert(in_hand_.end(), piece.begin(), piece.end());
    std::vector<std::size_t> ended;
    splitter_.take(piece, ended);
    for (const std::size_t length : ended)
      take_printout(length, true);
    if (in_hand_.size() >= most_in_hand)
      end_in_hand();
    return read_to_ < size;
  }

  // The first `length` bytes in hand are a printout: written when they print anything.
  void take_printout(std::size_t length, bool prints) {
    if (prints) {
      const fs::path name =
          printer::printout_name(settings_.folder, std::time(nullptr), settings_.extension);
      const Written written = write_(std::span<const std::uint8_t>(in_hand_).first(length), name);
      if (!written.error.empty())
        report(written.error);
      for (const fs::path& file : written.files)
        std::fprintf(said_, "%s\n", file.c_str());
      std::fflush(said_);
    }
    in_hand_.erase(in_hand_.begin(), in_hand_.begin() + static_cast<std::ptrdiff_t>(length));
    progress_.written_to = read_to_ - in_hand_.size();
    keep_progress(progress_path_, progress_);
  }

  void report(const std::string& message) {
    std::cerr << "htview: " << message << "\n";
    status_ = 1;
  }

  const FollowSettings& settings_;
  const WritePrintout& write_;
  std::FILE* said_;
  printer::PrintoutSplitter splitter_;
  fs::path progress_path_;
  Progress progress_;
  bool started_ = false;
  std::uint64_t read_to_ = 0;
  std::vector<std::uint8_t> in_hand_;
  Clock::time_point last_arrival_ = Clock::now();
  int status_ = 0;
};

}  // namespace

int follow(const FollowSettings& settings, const WritePrintout& write, std::FILE* said) {
  std::error_code made;
  fs::create_directories(settings.folder, made);
  if (made || !fs::is_directory(settings.folder)) {
    std::cerr << "htview: " << settings.folder.string() << " is no folder to write printouts into"
              << (made ? ": " + made.message() : "") << "\n";
    return 1;
  }
  const StopSignals stop;
  Follower follower(settings, write, said);
  for (;;) {
    while (follower.take_new_bytes()) {
    }
    if (settings.once)
      break;
    follower.notice_silence();
    if (stop.wait(settings.poll))
      break;
  }
  follower.end_in_hand();
  return follower.status();
}

}  // namespace huetrace::htview
