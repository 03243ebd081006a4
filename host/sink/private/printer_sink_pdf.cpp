#include "host/sink/private/printer_sink_pdf.h"

#include <exception>
#include <fstream>

#include "host/files/replaced_file.h"
#include "host/printer/printout.h"
#include "host/printer/printout_name.h"

namespace huetrace::host {
namespace {

// As a stream file htview reads may be at the most: far beyond any printout.
constexpr std::size_t most_job_bytes = std::size_t{64} << 20;

std::optional<std::string> write_stream(const std::filesystem::path& path,
                                        const std::vector<std::uint8_t>& stream) {
  auto created = files::ReplacedFile::create(path);
  if (auto* error = std::get_if<std::string>(&created))
    return *error;
  auto& file = std::get<files::ReplacedFile>(created);
  if (auto error = file.write(stream))
    return error;
  return file.put_in_place();
}

}  // namespace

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
  try {
    const printer::PageOptions page;
    printer::PrintoutWriter::Destination destination{
        .path = pdf,
        .dpi = printer::dots_per_inch,
        .info = {pdf.filename().string(), "Huetrace"},
        .paper_width_inches = printer::paper_width_inches(page),
        .check_name = {}};
    const auto writer = printer::PrintoutWriter::to(std::move(destination));
    printer::render_stream(job_, page, *writer);
    writer->finish();
  } catch (const std::exception& error) {
    error_ =
        std::string("the printout was not written into ") + folder_.string() + ": " + error.what();
    return;
  }
  if (keep_stream_) {
    std::filesystem::path stream = pdf;
    if (auto error = write_stream(stream.replace_extension(".prn"), job_))
      error_ = "the printout's stream was not kept: " + *error;
  }
}

std::string PdfFolderSink::abandon_job() {
  job_.clear();
  return "no PDF was written into " + folder_.string();
}

}  // namespace huetrace::host
