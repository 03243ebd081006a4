// A printer port of the resident machine: the sink its machine configuration names, opened at the
// first byte of a dump and finished after it, so that each dump is one job (a file appended to
// once more, a command run once) and nothing is held open between dumps.
#pragma once

#include <memory>
#include <string>

#include "host/printer_sink.h"

namespace huetrace::host {

class ResidentPrinter final : public PrinterSink {
 public:
  explicit ResidentPrinter(std::string spec) : spec_(std::move(spec)) {}

  // A sink that cannot be opened or written drops the dump's bytes: a resident HT reports no
  // printer trouble but a time-out.
  bool take(std::uint8_t byte) override;
  // Ends the dump's job.
  void finish_job();

 private:
  std::string spec_;
  std::unique_ptr<HostPrinterSink> job_;
  bool failed_ = false;
};

}  // namespace huetrace::host
