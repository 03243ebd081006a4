// SPDX-License-Identifier: MIT
#include "host/sink/private/printer_sink_appended.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/sink/private/printer_sink_device.h"

namespace huetrace::host {
namespace {

std::string bytes_text(off_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

}  // namespace

AppendedFileSink::AppendedFileSink(UniqueFd descriptor, std::string path, const SinkBounds& bounds)
    : StreamSink(std::move(descriptor), path), bounds_(bounds), record_(this->descriptor(), path) {}

AppendedFileSink::~AppendedFileSink() {
  drop_buffered();
  if (job_written_)
    cut_job();
}

HostPrinterSink::Delivery AppendedFileSink::deliver_now(bool ending) {
  if (StreamSink::deliver_now(false) == Delivery::pending)
    return Delivery::pending;
  // Written whole, the job ends here; a write that failed has cut it off already.
  if (job_written_) {
    // On the disk before its record goes, so that the power going cannot make it look unfinished.
    ::fdatasync(descriptor());
    release_file();
  }
  if (ending)
    StreamSink::deliver_now(true);
  return Delivery::complete;
}

std::string AppendedFileSink::abandon_job() {
  drop_buffered();
  std::string fate = cut_note_ ? *cut_note_ : cut_job();
  StreamSink::deliver_now(true);
  return fate;
}

std::optional<std::string> AppendedFileSink::problem() const {
  auto error = StreamSink::problem();
  if (error && cut_note_)
    *error += "; " + *cut_note_;
  return error;
}

bool AppendedFileSink::ready_to_write() {
  if (job_written_)
    return true;
  if (!take_file())
    return false;
  job_written_ = true;
  job_start_ = length();
  if (job_start_) {
    if (const auto unrecorded = record_.begin(*job_start_))
      note(*unrecorded);
  }
  return true;
}

bool AppendedFileSink::take_file() {
  int locked = -1;
  do {
    locked = ::flock(descriptor(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  // A file system without locks is written as before: unlocked.
  if (locked == 0 || errno != EWOULDBLOCK) {
    if (std::exchange(waiting_since_, std::nullopt))
      note(name() + ": the printout before has ended; this one is written now");
    if (const auto cut = record_.cut_unfinished())
      note(*cut);
    return true;
  }
  const auto now = Clock::now();
  if (!waiting_since_) {
    waiting_since_ = now;
    note("waiting for " + name() + ": another printout is being written to it");
  } else if (now - *waiting_since_ >= bounds_.stall) {
    record_error(name() + " was held by another printout for " + seconds_text(bounds_.stall) +
                 "; this one was not written");
  }
  return false;
}

void AppendedFileSink::release_file() {
  job_written_ = false;
  record_.end();
  ::flock(descriptor(), LOCK_UN);
}

void AppendedFileSink::record_error(std::string error) {
  const bool first = !StreamSink::problem();
  StreamSink::record_error(std::move(error));
  // An error after the job's end (closing the file) cuts nothing.
  if (first && job_written_)
    cut_note_ = cut_job();
}

std::string AppendedFileSink::cut_job() {
  const std::optional<off_t> now = length();
  if (!job_written_)
    job_start_ = now;  // all of the job was still buffered
  std::string not_cut;
  if (!job_start_ || !now)
    not_cut = "its length cannot be read";
  else if (*now > *job_start_ && ::ftruncate(descriptor(), *job_start_) != 0)
    not_cut = std::strerror(errno);
  if (job_written_)
    release_file();
  if (!not_cut.empty())
    return name() + " now ends in a partial job (it could not be cut off: " + not_cut + ")";
  const off_t kept = std::min(*now, *job_start_);
  if (kept == 0)
    return "the job was not kept: " + name() + " is left empty, as it was before the job";
  return "the job was not kept: " + name() + " keeps its " + bytes_text(kept) +
         " of earlier printouts";
}

std::optional<off_t> AppendedFileSink::length() const {
  struct stat status {};
  if (descriptor() < 0 || ::fstat(descriptor(), &status) != 0)
    return std::nullopt;
  return status.st_size;
}

}  // namespace huetrace::host
