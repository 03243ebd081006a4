// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/files/replaced_file.h"
#include "host/printer/pdf_document.h"
#include "host/printer/printout.h"
#include "host/printer/private/pdf_writer.h"
#include "host/printer/private/printout_errors.h"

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
  if (!pdf.error) {
    if (auto written = pdf.file.write(bytes); !written)
      pdf.error = std::move(written).error();
  }
  return !pdf.error;
}

// One PDF, a page added as each comes, in a temporary file until finish().
class PdfPages final : public PrintoutWriter {
 public:
  PdfPages(Destination destination, files::ReplacedFile file)
      : destination_(std::move(destination)),
        pdf_{std::move(file), std::nullopt},
        paper_points_(destination_.paper_width_inches * points_per_inch) {}

  // Begins the document, which writes into this writer's file.
  host::Expected<host::Done> open() {
    auto opened = open_pdf_document(destination_.info, paper_points_, write_to_file, &pdf_);
    if (!opened)
      return host::Unexpected(std::move(opened).error());
    document_ = std::move(*opened);
    return host::Done{};
  }

  PrintoutResult<host::Done> take(Page page) override {
    const int dpi = destination_.dpi;
    // Blank paper is left unpainted, at any resolution: it is not scaled first.
    const bool blank =
        std::ranges::all_of(page.palette, [](Rgb colour) { return colour == Rgb{}; });
    std::optional<Page> scaled;
    if (page.dpi != dpi && !blank) {
      auto made = scale_to_dpi(page, dpi);
      if (!made)
        return host::Unexpected(std::move(made).error());
      scaled = std::move(*made);
    }
    const Page nothing_to_paint;
    const Page& picture = blank ? nothing_to_paint : scaled ? *scaled : page;
    const int width = scaled_length(page.width, page.dpi, dpi);
    const int height = scaled_length(page.height, page.dpi, dpi);
    if (width > max_picture_side || height > max_picture_side) {
      return host::Unexpected(PrintoutError{
          PrintoutErrorKind::too_large,
          "a page of " + std::to_string(width) + " x " + std::to_string(height) + " pixels at " +
              std::to_string(dpi) + " dpi is too large for a PDF picture (" +
              std::to_string(max_picture_side) + " pixels a side at most)"});
    }
    const double page_points = static_cast<double>(page.height) / page.dpi * points_per_inch;
    const double printable_points = static_cast<double>(page.width) / page.dpi * points_per_inch;
    if (const auto added = document_->add_page(picture, dpi, page_points, printable_points); !added)
      return failure(added.error());
    ++pages_;
    return host::Done{};
  }

  PrintoutResult<host::Done> finish() override {
    if (const auto finished = document_->finish(); pdf_.error || !finished)
      return failure(finished ? std::string() : finished.error());
    if (auto placed = pdf_.file.put_in_place(); !placed)
      return unwritable(std::move(placed).error());
    return host::Done{};
  }

  std::size_t pages() const override { return pages_; }

 private:
  host::Unexpected<PrintoutError> failure(const std::string& problem) const {
    if (pdf_.error)
      return unwritable(*pdf_.error);
    return unwritable("cannot write " + destination_.path.string() + ": " + problem);
  }

  Destination destination_;
  PdfFile pdf_;  // outlives the document, which writes to it as long as it lives
  double paper_points_;
  std::unique_ptr<PdfDocument> document_;
  std::size_t pages_ = 0;
};

}  // namespace

PrintoutResult<std::unique_ptr<PrintoutWriter>> pdf_writer(
    PrintoutWriter::Destination destination) {
  if (destination.check_name) {
    if (auto allowed = destination.check_name(destination.path); !allowed)
      return unwritable(std::move(allowed).error());
  }
  auto created = files::ReplacedFile::create(destination.path);
  if (!created)
    return unwritable(std::move(created).error());
  auto pages = std::make_unique<PdfPages>(std::move(destination), std::move(*created));
  if (auto opened = pages->open(); !opened)
    return unwritable(std::move(opened).error());
  return std::unique_ptr<PrintoutWriter>(std::move(pages));
}

}  // namespace huetrace::printer
