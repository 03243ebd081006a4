// SPDX-License-Identifier: MIT
#include "programs/htprint/htprint_preview.h"

#include <algorithm>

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
  printer::PageOptions paper;
  paper.wide_carriage = wide_carriage;
  const auto refuse_kept = [&](const std::filesystem::path& page) -> host::Expected<host::Done> {
    const auto same = [&](const std::filesystem::path& other) {
      return files::same_file(other, page);
    };
    if (const auto clash = std::find_if(kept.begin(), kept.end(), same); clash != kept.end())
      return host::Unexpected("it would replace " + clash->string() +
                              ": give --preview another name");
    return host::Done{};
  };
  // Each page goes to its file as it is finished, so that a long stream is never held whole.
  const auto writer = printer::PrintoutWriter::to(
      {file, printer::dots_per_inch, info, printer::paper_width_inches(paper), refuse_kept});
  if (!writer)
    return host::Unexpected(writer.error().message);
  const auto printout = printer::render_stream(stream, paper, **writer);
  if (!printout)
    return host::Unexpected(printout.error().message);
  if (const auto finished = (*writer)->finish(); !finished)
    return host::Unexpected(finished.error().message);
  return Preview{printout->ignored_inks, (*writer)->pages()};
}

}  // namespace huetrace::htprint
