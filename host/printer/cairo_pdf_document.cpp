#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/printer/pdf_document.h"

namespace huetrace::printer {
namespace {

constexpr double points_per_inch = 72;

struct SurfaceDestroyer {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroyer>;
struct ContextDestroyer {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Context = std::unique_ptr<cairo_t, ContextDestroyer>;

host::Expected<host::Done> outcome_of(cairo_status_t status) {
  if (status == CAIRO_STATUS_SUCCESS)
    return host::Done{};
  return host::Unexpected(cairo_status_to_string(status));
}

// The page as a cairo image, a pixel to 32 bits (unused, red, green, blue).
host::Expected<Surface> image_of(const Page& page) {
  Surface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width, page.height));
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
    return host::Unexpected(std::string("cannot make the picture of a page: ") +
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

// cairo's PDF surface, a page added as each comes.
class CairoPdf final : public PdfDocument {
 public:
  CairoPdf(const DocumentInfo& info, double paper_points, WriteBytes write, void* closure)
      : write_(write),
        closure_(closure),
        paper_points_(paper_points),
        document_(cairo_pdf_surface_create_for_stream(&CairoPdf::write_to, this, paper_points_,
                                                      points_per_inch)) {
    cairo_pdf_surface_set_metadata(document_.get(), CAIRO_PDF_METADATA_TITLE, info.title.c_str());
    cairo_pdf_surface_set_metadata(document_.get(), CAIRO_PDF_METADATA_CREATOR,
                                   info.creator.c_str());
  }

  host::Expected<host::Done> add_page(const Page& picture, int dpi, double page_points,
                                      double printable_points) override {
    cairo_pdf_surface_set_size(document_.get(), paper_points_, page_points);
    const auto made = image_of(picture);
    if (!made)
      return host::Unexpected(made.error());
    const Surface& image = *made;
    const Context context(cairo_create(document_.get()));
    // The printable width in the middle of the fanfold, between its sprocket strips.
    cairo_translate(context.get(), (paper_points_ - printable_points) / 2, 0);
    cairo_scale(context.get(), points_per_inch / dpi, points_per_inch / dpi);
    cairo_set_source_surface(context.get(), image.get(), 0, 0);
    // Dots stay dots when a viewer enlarges the page.
    cairo_pattern_set_filter(cairo_get_source(context.get()), CAIRO_FILTER_NEAREST);
    cairo_paint(context.get());
    cairo_show_page(context.get());
    return outcome_of(cairo_status(context.get()));
  }

  host::Expected<host::Done> finish() override {
    cairo_surface_finish(document_.get());
    return outcome_of(cairo_surface_status(document_.get()));
  }

 private:
  static cairo_status_t write_to(void* closure, const unsigned char* data, unsigned int length) {
    const auto& pdf = *static_cast<CairoPdf*>(closure);
    return pdf.write_(pdf.closure_, {data, length}) ? CAIRO_STATUS_SUCCESS
                                                    : CAIRO_STATUS_WRITE_ERROR;
  }

  WriteBytes write_;
  void* closure_;
  double paper_points_;
  Surface document_;  // last: finishing it as it is destroyed writes through the members above
};

}  // namespace

host::Expected<std::unique_ptr<PdfDocument>> open_pdf_document(const DocumentInfo& info,
                                                               double paper_points,
                                                               PdfDocument::WriteBytes write,
                                                               void* closure) {
  return std::unique_ptr<PdfDocument>(
      std::make_unique<CairoPdf>(info, paper_points, write, closure));
}

}  // namespace huetrace::printer
