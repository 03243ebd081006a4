// SPDX-License-Identifier: MIT
// A printer that is a folder of PDFs: each job (one dump) is rendered by the virtual printer, as
// htview renders a stream, into a new PDF named by the time it ended (printout_name.h), written
// whole under a temporary name and put in place only when complete. The stream itself is kept
// beside it, with the same name and .prn, where the sink is asked to keep it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/sink/printer_sink.h"

namespace huetrace::host {

class PdfFolderSink : public HostPrinterSink {
 public:
  // The sink on `folder`, made where it is not there; else why it cannot be one.
  static OpenedSink open(const std::string& folder, bool keep_stream);
  PdfFolderSink(std::filesystem::path folder, bool keep_stream);

  bool take(std::uint8_t byte) override;
  // Ending, renders the job and writes its files; the job's bytes are then let go.
  Delivery deliver_now(bool ending) override;
  std::optional<std::string> problem() const override { return error_; }
  std::string abandon_job() override;

 private:
  void write_job();

  std::filesystem::path folder_;
  bool keep_stream_;
  std::vector<std::uint8_t> job_;
  std::optional<std::string> error_;
};

}  // namespace huetrace::host
