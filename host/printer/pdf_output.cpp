#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/files/replaced_file.h"
#include "host/printer/pdf_document.h"
#include "host/printer/printout.h"
#include "host/printer/private/pdf_writer.h"

namespace huetrace::printer {
namespace {

constexpr double points_per_inch = 72;
// The longest side of a picture cairo makes.
constexpr int max_picture_side = 32767;

// Where the document's bytes go: the temporary file that becomes the PDF, and the first error
// there.
struct PdfFile {
  files::ReplacedFile file;
  std::optional<std::string> error;
};

// A page's side of `length` pixels at `from_dpi` as scale_to_dpi makes it at `dpi`.
int scaled_length(int length, int from_dpi, int dpi) {
  return std::max(1, static_cast<int>(static_cast<long long>(length) * dpi / from_dpi));
}

bool write_to_file(void* closure, std::span<const std::uint8_t> bytes) {
  auto& pdf = *static_cast<PdfFile*>(closure);
  if (!pdf.error)
    pdf.error = pdf.file.write(bytes);
  return !pdf.error;
}

// One PDF, a page added as each comes, in a temporary file until finish().
class PdfPages final : public PrintoutWriter {
 public:
  PdfPages(Destination destination, files::ReplacedFile file)
      : destination_(std::move(destination)),
        pdf_{std::move(file), std::nullopt},
        paper_points_(destination_.paper_width_inches * points_per_inch),
        document_(open_pdf_document(destination_.info, paper_points_, write_to_file, &pdf_)) {}

  void take(Page page) override {
    const int dpi = destination_.dpi;
    // Blank paper is left unpainted, at any resolution: it is not scaled first.
    const bool blank =
        std::ranges::all_of(page.palette, [](Rgb colour) { return colour == Rgb{}; });
    std::optional<Page> scaled;
    if (page.dpi != dpi && !blank)
      scaled = scale_to_dpi(page, dpi);
    const Page nothing_to_paint;
    const Page& picture = blank ? nothing_to_paint : scaled ? *scaled : page;
    const int width = scaled_length(page.width, page.dpi, dpi);
    const int height = scaled_length(page.height, page.dpi, dpi);
    if (width > max_picture_side || height > max_picture_side) {
      throw std::length_error("a page of " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels at " + std::to_string(dpi) +
                              " dpi is too large for a PDF picture (" +
                              std::to_string(max_picture_side) + " pixels a side at most)");
    }
    const double page_points = static_cast<double>(page.height) / page.dpi * points_per_inch;
    const double printable_points = static_cast<double>(page.width) / page.dpi * points_per_inch;
    if (const auto problem = document_->add_page(picture, dpi, page_points, printable_points))
      throw failure(*problem);
    ++pages_;
  }

  void finish() override {
    if (const auto problem = document_->finish(); pdf_.error || problem)
      throw failure(problem.value_or(""));
    if (const auto error = pdf_.file.put_in_place())
      throw std::runtime_error(*error);
  }

  std::size_t pages() const override { return pages_; }

 private:
  std::runtime_error failure(const std::string& problem) const {
    if (pdf_.error)
      return std::runtime_error(*pdf_.error);
    return std::runtime_error("cannot write " + destination_.path.string() + ": " + problem);
  }

  Destination destination_;
  PdfFile pdf_;  // outlives the document, which writes to it as long as it lives
  double paper_points_;
  std::unique_ptr<PdfDocument> document_;
  std::size_t pages_ = 0;
};

}  // namespace

std::unique_ptr<PrintoutWriter> pdf_writer(PrintoutWriter::Destination destination) {
  if (destination.check_name)
    destination.check_name(destination.path);
  auto created = files::ReplacedFile::create(destination.path);
  if (const auto* error = std::get_if<std::string>(&created))
    throw std::runtime_error(*error);
  return std::make_unique<PdfPages>(std::move(destination),
                                    std::move(std::get<files::ReplacedFile>(created)));
}

}  // namespace huetrace::printer
