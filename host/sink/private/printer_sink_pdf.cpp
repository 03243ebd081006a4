// SPDX-License-Identifier: MIT
#include "host/sink/private/printer_sink_pdf.h"

#include "host/files/replaced_file.h"
#include "host/printer/printout.h"
#include "host/printer/printout_name.h"

namespace huetrace::host {
namespace {

// As a stream file htview reads may be at the most: far beyond any printout.
constexpr std::size_t most_job_bytes = std::size_t{64} << 20;

}  // namespace

OpenedSink PdfFolderSink::open(const std::string& folder, bool keep_stream) {
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made || !std::filesystem::is_directory(folder))
    return Unexpected(folder + " is no folder to write PDFs into" +
                      (made ? ": " + made.message() : ""));
  return std::unique_ptr<HostPrinterSink>(new PdfFolderSink(folder, keep_stream));
}

PdfFolderSink::PdfFolderSink(std::filesystem::path folder, bool keep_stream)
    : folder_(std::move(folder)), keep_stream_(keep_stream) {}

bool PdfFolderSink::take(std::uint8_t byte) {
  if (error_)
    return true;  // dropped: the error is the job's result
  if (job_.size() == most_job_bytes) {
    error_ = "the printout for " + folder_.string() + " grew beyond 64 MiB; nothing was written";
    job_.clear();
    return true;
  }
  job_.push_back(byte);
  return true;
}

HostPrinterSink::Delivery PdfFolderSink::deliver_now(bool ending) {
  if (ending && !error_ && !job_.empty())
    write_job();
  if (ending)
    job_.clear();
  return Delivery::complete;
}

void PdfFolderSink::write_job() {
  const std::filesystem::path pdf = printer::printout_name(folder_, std::time(nullptr), ".pdf");
  const printer::PageOptions page;
  printer::PrintoutWriter::Destination destination{
      .path = pdf,
      .dpi = printer::dots_per_inch,
      .info = {pdf.filename().string(), "Huetrace"},
      .paper_width_inches = printer::paper_width_inches(page),
      .check_name = {}};
  const auto written =
      printer::PrintoutWriter::to(std::move(destination))
          .and_then([&](const std::unique_ptr<printer::PrintoutWriter>& writer) {
            return printer::render_stream(job_, page, *writer)
                .and_then([&](const printer::PrintoutSummary&) { return writer->finish(); });
          });
  if (!written) {
    error_ =
        "the printout was not written into " + folder_.string() + ": " + written.error().message;
    return;
  }
  if (keep_stream_) {
    std::filesystem::path stream = pdf;
    if (const auto kept = files::replace_file(stream.replace_extension(".prn"), job_); !kept)
      error_ = "the printout's stream was not kept: " + kept.error();
  }
}

std::string PdfFolderSink::abandon_job() {
  job_.clear();
  return "no PDF was written into " + folder_.string();
}

}  // namespace huetrace::host
