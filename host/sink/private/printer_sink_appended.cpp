#include "host/sink/private/printer_sink_appended.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace huetrace::host {
namespace {

std::string bytes_text(off_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

}  // namespace

AppendedFileSink::AppendedFileSink(int descriptor, std::string path)
    : StreamSink(descriptor, true, std::move(path)) {}

AppendedFileSink::~AppendedFileSink() {
  if (!in_job_)
    return;
  drop_buffered();
  cut_job();
}

bool AppendedFileSink::take(std::uint8_t byte) {
  if (!in_job_ && !failed_) {
    in_job_ = true;
    job_start_ = length();
  }
  return StreamSink::take(byte);
}

HostPrinterSink::Delivery AppendedFileSink::deliver_now(bool ending) {
  // Written whole, the job ends here; a write that failed has cut it off already.
  StreamSink::deliver_now(false);
  in_job_ = false;
  if (ending)
    StreamSink::deliver_now(true);
  return Delivery::complete;
}

std::string AppendedFileSink::abandon_job() {
  drop_buffered();
  std::string fate = in_job_ ? cut_job() : cut_note_.value_or("nothing of it reached " + name());
  StreamSink::deliver_now(true);
  return fate;
}

std::optional<std::string> AppendedFileSink::problem() const {
  auto error = StreamSink::problem();
  if (error && cut_note_)
    *error += "; " + *cut_note_;
  return error;
}

void AppendedFileSink::record_error(std::string error) {
  StreamSink::record_error(std::move(error));
  if (!failed_ && in_job_)
    cut_note_ = cut_job();
  failed_ = true;
}

std::string AppendedFileSink::cut_job() {
  in_job_ = false;
  const std::optional<off_t> now = length();
  std::string not_cut;
  if (!job_start_ || !now)
    not_cut = "its length before the job is not known";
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
