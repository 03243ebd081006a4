#include <string>

#include "printer/printout.h"

namespace huetrace::printer {

std::vector<std::filesystem::path> page_files(const std::filesystem::path& path,
                                              std::size_t pages) {
  if (pages == 1)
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

void write_pages(const Printout& printout, const std::vector<std::filesystem::path>& files,
                 int dpi) {
  for (std::size_t index = 0; index < printout.pages.size() && index < files.size(); ++index) {
    const Page& page = printout.pages[index];
    if (dpi == page.dpi) {
      write_png(page, files[index]);
    } else {
      write_png(scale_to_dpi(page, dpi), files[index]);
    }
  }
}

}  // namespace huetrace::printer
