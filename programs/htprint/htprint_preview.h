// SPDX-License-Identifier: MIT
// htprint's preview: the stream the printer took, rendered as htview renders a stream file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "host/printer/printout.h"
#include "host/sink/printer_sink.h"

namespace huetrace::htprint {

// Passes every byte on to the printer and keeps a copy of those it took: a byte the printer
// refuses is offered again by the engine, and must appear once.
class CopyingSink : public host::HostPrinterSink {
 public:
  explicit CopyingSink(host::HostPrinterSink& printer) : printer_(printer) {}

  bool take(std::uint8_t byte) override;
  Delivery deliver_now(bool ending) override { return printer_.deliver_now(ending); }
  std::optional<std::string> problem() const override { return printer_.problem(); }
  const std::vector<std::uint8_t>& stream() const { return stream_; }

 private:
  host::HostPrinterSink& printer_;
  std::vector<std::uint8_t> stream_;
};

// What a preview that was made has to tell.
struct Preview {
  std::vector<printer::IgnoredInkSelection> ignored_inks;  // the selections a printer passes over
  std::size_t pages = 0;
};

// The stream on 11-inch pages at 180 dpi, on paper 13.6 inches wide with `wide_carriage`, else 8,
// written to `file`: one PDF (described by `info`) when it ends in .pdf, else PNG, one numbered
// file per page when there are several. None of those may be one of `kept` (the
// files this run reads or writes besides the preview). The preview, or why it was not made (a
// stream past PageOptions::page_limit among the reasons). A stream the engine cut short (a printer
// that gave up) is shown as far as it goes.
host::Expected<Preview> write_preview(std::span<const std::uint8_t> stream,
                                      const std::filesystem::path& file, bool wide_carriage,
                                      const printer::DocumentInfo& info,
                                      const std::vector<std::filesystem::path>& kept);

}  // namespace huetrace::htprint
