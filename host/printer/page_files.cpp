// SPDX-License-Identifier: MIT
#include <optional>
#include <string>
#include <utility>

#include "host/files/replaced_file.h"
#include "host/printer/printout.h"
#include "host/printer/private/pdf_writer.h"
#include "host/printer/private/printout_errors.h"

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

  PrintoutResult<host::Done> take(Page page) override {
    auto png =
        page.dpi == destination_.dpi
            ? encode_png(page)
            : scale_to_dpi(std::move(page), destination_.dpi).and_then([](const Page& scaled) {
                return encode_png(scaled);
              });
    if (!png)
      return host::Unexpected(std::move(png).error());
    ++pages_;
    if (pages_ == 1) {
      first_ = std::move(*png);
      return host::Done{};
    }
    if (pages_ == 2) {
      if (auto written = write(numbered(destination_.path, 1), std::exchange(first_, {})); !written)
        return written;
    }
    return write(numbered(destination_.path, pages_), *png);
  }

  PrintoutResult<host::Done> finish() override {
    if (pages_ == 1) {
      if (auto written = write(destination_.path, std::exchange(first_, {})); !written)
        return written;
    }
    // Every page is complete before any replaces its old file, so a failure keeps them all.
    for (files::ReplacedFile& file : written_) {
      if (auto placed = file.put_in_place(); !placed)
        return unwritable(std::move(placed).error());
    }
    return host::Done{};
  }

  std::size_t pages() const override { return pages_; }

 private:
  PrintoutResult<host::Done> write(const std::filesystem::path& name,
                                   const std::vector<std::uint8_t>& png) {
    if (destination_.check_name) {
      if (auto allowed = destination_.check_name(name); !allowed)
        return unwritable(std::move(allowed).error());
    }
    auto created = files::ReplacedFile::create(name);
    if (!created)
      return unwritable(std::move(created).error());
    files::ReplacedFile& file = written_.emplace_back(std::move(*created));
    // Closed at once: a printout of thousands of pages must not run out of descriptors.
    if (auto written = file.write(png).and_then([&](host::Done) { return file.close(); }); !written)
      return unwritable(std::move(written).error());
    return host::Done{};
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

PrintoutResult<std::unique_ptr<PrintoutWriter>> PrintoutWriter::to(Destination destination) {
  if (names_pdf(destination.path))
    return pdf_writer(std::move(destination));
  return std::unique_ptr<PrintoutWriter>(std::make_unique<PngPages>(std::move(destination)));
}

PrintoutResult<host::Done> write_printout(const Printout& printout,
                                          const std::filesystem::path& path, int dpi,
                                          const DocumentInfo& info) {
  auto writer = PrintoutWriter::to({path, dpi, info, printout.paper_width_inches, {}});
  if (!writer)
    return host::Unexpected(std::move(writer).error());
  for (const Page& page : printout.pages) {
    if (auto taken = (*writer)->take(page); !taken)
      return taken;
  }
  return (*writer)->finish();
}

}  // namespace huetrace::printer
