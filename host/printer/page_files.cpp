#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/files/replaced_file.h"
#include "host/printer/printout.h"
#include "host/printer/private/pdf_writer.h"

namespace huetrace::printer {
namespace {

// out.png as page 3: out-3.png.
std::filesystem::path numbered(const std::filesystem::path& path, std::size_t number) {
  std::filesystem::path file = path;
  file.replace_filename(path.stem().string() + "-" + std::to_string(number) +
                        path.extension().string());
  return file;
}

// PNG pages, each into a temporary file as it comes. The first waits, encoded, for a second to
// show whether it is the only page, which takes the name itself.
class PngPages final : public PrintoutWriter {
 public:
  explicit PngPages(Destination destination) : destination_(std::move(destination)) {}

  void take(Page page) override {
    std::vector<std::uint8_t> png =
        page.dpi == destination_.dpi ? encode_png(page)
                                     : encode_png(scale_to_dpi(std::move(page), destination_.dpi));
    ++pages_;
    if (pages_ == 1) {
      first_ = std::move(png);
      return;
    }
    if (pages_ == 2)
      write(numbered(destination_.path, 1), std::exchange(first_, {}));
    write(numbered(destination_.path, pages_), png);
  }

  void finish() override {
    if (pages_ == 1)
      write(destination_.path, std::exchange(first_, {}));
    // Every page is complete before any replaces its old file, so a failure keeps them all.
    for (files::ReplacedFile& file : written_) {
      if (const auto error = file.put_in_place())
        throw std::runtime_error(*error);
    }
  }

  std::size_t pages() const override { return pages_; }

 private:
  void write(const std::filesystem::path& name, const std::vector<std::uint8_t>& png) {
    if (destination_.check_name)
      destination_.check_name(name);
    auto created = files::ReplacedFile::create(name);
    if (const auto* error = std::get_if<std::string>(&created))
      throw std::runtime_error(*error);
    files::ReplacedFile& file =
        written_.emplace_back(std::move(std::get<files::ReplacedFile>(created)));
    // Closed at once: a printout of thousands of pages must not run out of descriptors.
    if (auto error = file.write(png); error || (error = file.close()))
      throw std::runtime_error(*error);
  }

  Destination destination_;
  std::size_t pages_ = 0;
  std::vector<std::uint8_t> first_;
  std::vector<files::ReplacedFile> written_;
};

}  // namespace

bool names_pdf(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".pdf" || extension == ".PDF";
}

bool names_printout_form(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  return names_pdf(path) || extension.empty() || extension == ".png" || extension == ".PNG";
}

std::vector<std::filesystem::path> page_files(const std::filesystem::path& path,
                                              std::size_t pages) {
  if (pages == 1 || names_pdf(path))
    return {path};
  std::vector<std::filesystem::path> files;
  for (std::size_t number = 1; number <= pages; ++number)
    files.push_back(numbered(path, number));
  return files;
}

std::optional<std::string> describe_page_files(const std::filesystem::path& path,
                                               std::size_t pages) {
  const std::vector<std::filesystem::path> files = page_files(path, pages);
  if (files.size() < 2)
    return std::nullopt;
  return path.string() + ": " + std::to_string(pages) + " pages, " +
         files.front().filename().string() + (pages == 2 ? " and " : " to ") +
         files.back().filename().string();
}

std::unique_ptr<PrintoutWriter> PrintoutWriter::to(Destination destination) {
  if (names_pdf(destination.path))
    return pdf_writer(std::move(destination));
  return std::make_unique<PngPages>(std::move(destination));
}

void write_printout(const Printout& printout, const std::filesystem::path& path, int dpi,
                    const DocumentInfo& info) {
  const auto writer = PrintoutWriter::to({path, dpi, info, printout.paper_width_inches, {}});
  for (const Page& page : printout.pages)
    writer->take(page);
  writer->finish();
}

}  // namespace huetrace::printer
