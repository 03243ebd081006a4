#include "programs/htprint/htprint_preview.h"

#include <algorithm>
#include <exception>

#include "printer/printout.h"

namespace huetrace::htprint {
namespace {

// The file a path names, also when it does not exist yet.
std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
  return error ? std::filesystem::absolute(path, error).lexically_normal() : file;
}

}  // namespace

bool CopyingSink::take(std::uint8_t byte) {
  if (!printer_.take(byte))
    return false;
  stream_.push_back(byte);
  return true;
}

PreviewResult write_preview(std::span<const std::uint8_t> stream, const std::filesystem::path& file,
                            bool wide_carriage, const std::vector<std::filesystem::path>& kept) {
  PreviewResult result;
  try {
    printer::PageOptions paper;
    paper.wide_carriage = wide_carriage;
    const printer::Printout printout = printer::render_stream(stream, paper);
    const auto files = printer::page_files(file, printout.pages.size());
    for (const std::filesystem::path& page : files) {
      const auto same = [&](const std::filesystem::path& other) {
        return resolved(other) == resolved(page);
      };
      if (const auto clash = std::find_if(kept.begin(), kept.end(), same); clash != kept.end()) {
        result.error =
            "the preview would replace " + clash->string() + ": give --preview another name";
        return result;
      }
    }
    printer::write_pages(printout, files, printer::dots_per_inch);
    if (printout.truncated) {
      result.notes.push_back(
          "the stream ends inside a printer command, which the preview leaves out");
    }
    if (printout.paper_ran_out) {
      result.notes.push_back("the stream feeds more than " +
                             std::to_string(static_cast<int>(paper.paper_limit_inches)) +
                             " inches of paper; the preview shows no more");
    }
    if (printout.blank)
      result.notes.push_back("nothing in the stream prints: the preview is blank paper");
  } catch (const std::exception& error) {
    result.error = error.what();
  }
  return result;
}

}  // namespace huetrace::htprint
