#include "host/sink/private/printer_sink_appended.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace huetrace::host {
namespace {

std::string bytes_text(off_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

}  // namespace

AppendedFileSink::AppendedFileSink(UniqueFd descriptor, std::string path)
    : StreamSink(std::move(descriptor), std::move(path)) {}

AppendedFileSink::~AppendedFileSink() {
  drop_buffered();
  if (job_written_)
    cut_job();
}

HostPrinterSink::Delivery AppendedFileSink::deliver_now(bool ending) {
  // Written whole, the job ends here; a write that failed has cut it off already.
  StreamSink::deliver_now(false);
  job_written_ = false;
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

void AppendedFileSink::before_writing() {
  if (job_written_)
    return;
  job_written_ = true;
  job_start_ = length();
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
  job_written_ = false;
  std::string not_cut;
  if (!job_start_ || !now)
    not_cut = "its length cannot be read";
  else if (*now > *job_start_ && ::ftruncate(descriptor(), *job_start_) != 0)
    not_cut = std::strerror(errno);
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
