#include "programs/htprint/htprint_preview.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "host/files/user_file.h"

namespace huetrace::htprint {

bool CopyingSink::take(std::uint8_t byte) {
  if (!printer_.take(byte))
    return false;
  stream_.push_back(byte);
  return true;
}

host::Expected<Preview> write_preview(std::span<const std::uint8_t> stream,
                                      const std::filesystem::path& file, bool wide_carriage,
                                      const printer::DocumentInfo& info,
                                      const std::vector<std::filesystem::path>& kept) {
  try {
    printer::PageOptions paper;
    paper.wide_carriage = wide_carriage;
    const auto refuse_kept = [&](const std::filesystem::path& page) {
      const auto same = [&](const std::filesystem::path& other) {
        return files::same_file(other, page);
      };
      if (const auto clash = std::find_if(kept.begin(), kept.end(), same); clash != kept.end())
        throw std::runtime_error("it would replace " + clash->string() +
                                 ": give --preview another name");
    };
    // Each page goes to its file as it is finished, so that a long stream is never held whole.
    const auto writer = printer::PrintoutWriter::to(
        {file, printer::dots_per_inch, info, printer::paper_width_inches(paper), refuse_kept});
    const printer::PrintoutSummary printout = printer::render_stream(stream, paper, *writer);
    writer->finish();
    return Preview{printout.ignored_inks, writer->pages()};
  } catch (const std::exception& error) {
    return host::Unexpected(error.what());
  }
}

}  // namespace huetrace::htprint
