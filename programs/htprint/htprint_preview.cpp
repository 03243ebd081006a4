#include "programs/htprint/htprint_preview.h"

#include <algorithm>
#include <exception>

#include "files/user_file.h"

namespace huetrace::htprint {

bool CopyingSink::take(std::uint8_t byte) {
  if (!printer_.take(byte))
    return false;
  stream_.push_back(byte);
  return true;
}

host::Expected<std::vector<printer::IgnoredInkSelection>> write_preview(
    std::span<const std::uint8_t> stream, const std::filesystem::path& file, bool wide_carriage,
    const printer::DocumentInfo& info, const std::vector<std::filesystem::path>& kept) {
  try {
    printer::PageOptions paper;
    paper.wide_carriage = wide_carriage;
    const printer::Printout printout = printer::render_stream(stream, paper);
    const auto pages = printer::page_files(file, printout.pages.size());
    for (const std::filesystem::path& page : pages) {
      const auto same = [&](const std::filesystem::path& other) {
        return files::same_file(other, page);
      };
      if (const auto clash = std::find_if(kept.begin(), kept.end(), same); clash != kept.end())
        return "it would replace " + clash->string() + ": give --preview another name";
    }
    printer::write_printout(printout, file, printer::dots_per_inch, info);
    return printout.ignored_inks;
  } catch (const std::exception& error) {
    return error.what();
  }
}

}  // namespace huetrace::htprint
