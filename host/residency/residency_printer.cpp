#include "host/residency/residency_printer.h"

#include <sys/stat.h>

#include "host/sink/sink_name.h"

namespace huetrace::host {

ResidentPrinter::ResidentPrinter(std::string sink_name) : sink_name_(std::move(sink_name)) {
  if (const auto name = split_sink_name(sink_name_))
    path_ = name->path().value_or("");
}

std::optional<ResidentPrinter::FileIdentity> ResidentPrinter::identity_at_path() const {
  struct stat status {};
  if (path_.empty() || ::stat(path_.c_str(), &status) != 0 || S_ISFIFO(status.st_mode))
    return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

void ResidentPrinter::start_job() {
  in_job_ = true;
  if (sink_ && identity_at_path() == opened_)
    return;
  sink_.reset();
  auto opened = open_printer_sink(sink_name_);
  if (auto* sink = std::get_if<std::unique_ptr<HostPrinterSink>>(&opened))
    sink_ = std::move(*sink);
  opened_ = sink_ ? identity_at_path() : std::nullopt;
}

bool ResidentPrinter::take(std::uint8_t byte) {
  if (!in_job_)
    start_job();
  return sink_ ? sink_->take(byte) : true;
}

void ResidentPrinter::finish_job() {
  in_job_ = false;
  if (!sink_)
    return;
  if (opened_ && std::holds_alternative<Done>(sink_->flush()))
    return;
  sink_->finish();
  sink_.reset();
  opened_.reset();
}

}  // namespace huetrace::host
