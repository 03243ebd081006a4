#include <stdexcept>
#include <string>

#include "files/replaced_file.h"
#include "printer/printout.h"

namespace huetrace::printer {

bool names_pdf(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".pdf" || extension == ".PDF";
}

std::vector<std::filesystem::path> page_files(const std::filesystem::path& path,
                                              std::size_t pages) {
  if (pages == 1 || names_pdf(path))
    return {path};
  std::vector<std::filesystem::path> files;
  for (std::size_t number = 1; number <= pages; ++number) {
    std::filesystem::path file = path;
    file.replace_filename(path.stem().string() + "-" + std::to_string(number) +
                          path.extension().string());
    files.push_back(file);
  }
  return files;
}

void write_pages(const Printout& printout, const std::vector<std::filesystem::path>& paths,
                 int dpi) {
  // Every page is complete before any replaces its old file, so a failure keeps them all.
  std::vector<files::ReplacedFile> written;
  for (std::size_t index = 0; index < printout.pages.size() && index < paths.size(); ++index) {
    const Page& page = printout.pages[index];
    auto created = files::ReplacedFile::create(paths[index]);
    if (const auto* error = std::get_if<std::string>(&created))
      throw std::runtime_error(*error);
    files::ReplacedFile& file =
        written.emplace_back(std::move(std::get<files::ReplacedFile>(created)));
    const auto error =
        file.write(dpi == page.dpi ? encode_png(page) : encode_png(scale_to_dpi(page, dpi)));
    if (error)
      throw std::runtime_error(*error);
  }
  for (files::ReplacedFile& file : written) {
    if (const auto error = file.put_in_place())
      throw std::runtime_error(*error);
  }
}

void write_printout(const Printout& printout, const std::filesystem::path& path, int dpi,
                    const DocumentInfo& info) {
  if (names_pdf(path)) {
    write_pdf(printout, path, dpi, info);
  } else {
    write_pages(printout, page_files(path, printout.pages.size()), dpi);
  }
}

}  // namespace huetrace::printer
