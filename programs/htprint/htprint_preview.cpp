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

host::Expected<host::Done> write_preview(std::span<const std::uint8_t> stream,
                                         const std::filesystem::path& file, bool wide_carriage,
                                         const std::vector<std::filesystem::path>& kept) {
  try {
    printer::PageOptions paper;
    paper.wide_carriage = wide_carriage;
    const printer::Printout printout = printer::render_stream(stream, paper);
    const auto files = printer::page_files(file, printout.pages.size());
    for (const std::filesystem::path& page : files) {
      const auto same = [&](const std::filesystem::path& other) {
        return resolved(other) == resolved(page);
      };
      if (const auto clash = std::find_if(kept.begin(), kept.end(), same); clash != kept.end())
        return "it would replace " + clash->string() + ": give --preview another name";
    }
    printer::write_pages(printout, files, printer::dots_per_inch);
  } catch (const std::exception& error) {
    return error.what();
  }
  return host::Done{};
}

}  // namespace huetrace::htprint
