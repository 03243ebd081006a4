#include "host/residency_printer.h"

namespace huetrace::host {

bool ResidentPrinter::take(std::uint8_t byte) {
  if (!job_ && !failed_) {
    auto opened = open_printer_sink(spec_);
    if (auto* sink = std::get_if<std::unique_ptr<HostPrinterSink>>(&opened))
      job_ = std::move(*sink);
    failed_ = !job_;
  }
  return job_ ? job_->take(byte) : true;
}

void ResidentPrinter::finish_job() {
  if (job_)
    job_->finish();
  job_.reset();
  failed_ = false;
}

}  // namespace huetrace::host
