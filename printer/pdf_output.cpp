#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/replaced_file.h"
#include "printer/printout.h"
#include "printer/private/pdf_writer.h"

namespace huetrace::printer {
namespace {

constexpr double points_per_inch = 72;
// The longest side of a picture cairo makes.
constexpr int max_picture_side = 32767;

struct SurfaceDestroyer {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroyer>;
struct ContextDestroyer {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Context = std::unique_ptr<cairo_t, ContextDestroyer>;

// Where cairo's output goes: the temporary file that becomes the PDF, and the first error there.
struct PdfFile {
  files::ReplacedFile file;
  std::optional<std::string> error;
};

cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
  auto& pdf = *static_cast<PdfFile*>(closure);
  if (!pdf.error)
    pdf.error = pdf.file.write({data, length});
  return pdf.error ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// The page as a cairo image, a pixel to 32 bits (unused, red, green, blue).
Surface image_of(const Page& page) {
  Surface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width, page.height));
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cannot make the picture of a page: ") +
                             cairo_status_to_string(cairo_surface_status(image.get())));
  }
  cairo_surface_flush(image.get());
  unsigned char* data = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  std::vector<std::uint32_t> words;
  for (const Rgb colour : page.palette) {
    words.push_back(static_cast<std::uint32_t>(colour.red) << 16 |
                    static_cast<std::uint32_t>(colour.green) << 8 | colour.blue);
  }
  const std::uint16_t* number = page.pixels.data();
  for (int y = 0; y < page.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < page.width; ++x) {
      row[x] = words[*number++];
    }
  }
  cairo_surface_mark_dirty(image.get());
  return image;
}

// One PDF, a page added as each comes, in a temporary file until finish().
class PdfPages final : public PrintoutWriter {
 public:
  PdfPages(Destination destination, files::ReplacedFile file)
      : destination_(std::move(destination)),
        pdf_{std::move(file), std::nullopt},
        paper_points_(destination_.paper_width_inches * points_per_inch),
        document_(cairo_pdf_surface_create_for_stream(write_to_file, &pdf_, paper_points_,
                                                      points_per_inch)) {
    cairo_pdf_surface_set_metadata(document_.get(), CAIRO_PDF_METADATA_TITLE,
                                   destination_.info.title.c_str());
    cairo_pdf_surface_set_metadata(document_.get(), CAIRO_PDF_METADATA_CREATOR,
                                   destination_.info.creator.c_str());
  }

  void take(Page page) override {
    const int dpi = destination_.dpi;
    std::optional<Page> scaled;
    if (page.dpi != dpi)
      scaled = scale_to_dpi(page, dpi);
    const Page& picture = scaled ? *scaled : page;
    if (picture.width > max_picture_side || picture.height > max_picture_side) {
      throw std::length_error("a page of " + std::to_string(picture.width) + " x " +
                              std::to_string(picture.height) + " pixels at " + std::to_string(dpi) +
                              " dpi is too large for a PDF picture (" +
                              std::to_string(max_picture_side) + " pixels a side at most)");
    }
    const double page_points = static_cast<double>(page.height) / page.dpi * points_per_inch;
    const double printable_points = static_cast<double>(page.width) / page.dpi * points_per_inch;
    cairo_pdf_surface_set_size(document_.get(), paper_points_, page_points);
    const Surface image = image_of(picture);
    const Context context(cairo_create(document_.get()));
    // The printable width in the middle of the fanfold, between its sprocket strips.
    cairo_translate(context.get(), (paper_points_ - printable_points) / 2, 0);
    cairo_scale(context.get(), points_per_inch / dpi, points_per_inch / dpi);
    cairo_set_source_surface(context.get(), image.get(), 0, 0);
    // Dots stay dots when a viewer enlarges the page.
    cairo_pattern_set_filter(cairo_get_source(context.get()), CAIRO_FILTER_NEAREST);
    cairo_paint(context.get());
    cairo_show_page(context.get());
    if (const cairo_status_t status = cairo_status(context.get()); status != CAIRO_STATUS_SUCCESS)
      throw failure(status);
    ++pages_;
  }

  void finish() override {
    cairo_surface_finish(document_.get());
    if (const cairo_status_t status = cairo_surface_status(document_.get());
        pdf_.error || status != CAIRO_STATUS_SUCCESS) {
      throw failure(status);
    }
    if (const auto error = pdf_.file.put_in_place())
      throw std::runtime_error(*error);
  }

  std::size_t pages() const override { return pages_; }

 private:
  std::runtime_error failure(cairo_status_t status) const {
    if (pdf_.error)
      return std::runtime_error(*pdf_.error);
    return std::runtime_error("cannot write " + destination_.path.string() + ": " +
                              cairo_status_to_string(status));
  }

  Destination destination_;
  PdfFile pdf_;  // outlives the document, which writes to it as long as it lives
  double paper_points_;
  Surface document_;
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
