// SPDX-License-Identifier: MIT
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
struct PatternDestroyer {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDestroyer>;

host::Expected<host::Done> outcome_of(cairo_status_t status) {
  if (status == CAIRO_STATUS_SUCCESS)
    return host::Done{};
  return host::Unexpected(cairo_status_to_string(status));
}

// The rows and columns of a page one colour covers, at the least: empty while it covers none.
struct Extent {
  int left = 0, right = 0, top = 0, bottom = 0;  // right and bottom just past it
  bool empty() const { return right == 0; }
  void add_run(int y, int from, int to) {
    if (empty()) {
      *this = {from, to, y, y + 1};
      return;
    }
    left = std::min(left, from);
    right = std::max(right, to);
    bottom = y + 1;
  }
};

// One colour's pixels of a page as a 1-bit picture in cairo's layout (32-bit words, the first
// pixel in the lowest bit on a little-endian machine), which cairo's PDF writes as a stencil
// mask. The bits are kept from page to page and only those the last page set are cleared.
class InkMask {
 public:
  // Clears the bits the last page set and makes room for a page `width` x `height`, and a blank
  // pixel past its right and bottom edges (see picture()).
  void start_page(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A1, width + 1);
    const std::size_t size = static_cast<std::size_t>(stride) * (height + 1);
    if (stride != stride_ || bits_.size() < size) {
      stride_ = stride;
      bits_.assign(size, 0);
    } else if (!extent_.empty()) {
      const int from = extent_.left / 8;
      const int to = (extent_.right + 7) / 8;
      for (int y = extent_.top; y < extent_.bottom; ++y)
        std::memset(row(y) + from, 0, static_cast<std::size_t>(to - from));
    }
    extent_ = {};
  }

  // Sets pixels `from` to `to` (not included) of row `y`.
  void set_run(int y, int from, int to) {
    extent_.add_run(y, from, to);
    std::uint8_t* bytes = row(y);
    const int first_byte = from / 8;
    const int last_byte = (to - 1) / 8;
    if (first_byte == last_byte) {
      bytes[first_byte] |= bits_between(from % 8, (to - 1) % 8 + 1);
      return;
    }
    bytes[first_byte] |= bits_between(from % 8, 8);
    std::memset(bytes + first_byte + 1, 0xFF, static_cast<std::size_t>(last_byte - first_byte - 1));
    bytes[last_byte] |= bits_between(0, (to - 1) % 8 + 1);
  }

  const Extent& extent() const { return extent_; }

  // A copy of the set bits' extent as a cairo picture of its own, which cairo keeps as long as it
  // needs it, and where its top left pixel lies on the page. A blank pixel is kept around the
  // extent where the page has room: poppler, drawing a stencil mask, may fill one pixel further
  // than its edge where the edge falls a rounding error past a pixel's boundary. The left edge
  // falls on a word's first pixel, as the bits do in cairo's layout.
  Surface picture(int& left, int& top) const {
    left = std::max(extent_.left - 1, 0) / 32 * 32;
    top = std::max(extent_.top - 1, 0);
    const int height = extent_.bottom + 1 - top;
    Surface copy(cairo_image_surface_create(CAIRO_FORMAT_A1, extent_.right + 1 - left, height));
    if (cairo_surface_status(copy.get()) != CAIRO_STATUS_SUCCESS)
      return copy;
    cairo_surface_flush(copy.get());
    unsigned char* to = cairo_image_surface_get_data(copy.get());
    const int to_stride = cairo_image_surface_get_stride(copy.get());
    const std::size_t row_bytes = (static_cast<std::size_t>(extent_.right) + 1 - left + 7) / 8;
    for (int y = 0; y < height; ++y)
      std::memcpy(to + static_cast<std::ptrdiff_t>(y) * to_stride, row(top + y) + left / 8,
                  row_bytes);
    cairo_surface_mark_dirty(copy.get());
    return copy;
  }

 private:
  std::uint8_t* row(int y) { return bits_.data() + static_cast<std::ptrdiff_t>(y) * stride_; }
  const std::uint8_t* row(int y) const {
    return bits_.data() + static_cast<std::ptrdiff_t>(y) * stride_;
  }

  // The byte with pixels `from` to `to` (not included) of its eight set.
  static std::uint8_t bits_between(int from, int to) {
    if constexpr (std::endian::native == std::endian::little)
      return static_cast<std::uint8_t>((1u << to) - (1u << from));
    return static_cast<std::uint8_t>((0xFFu >> from) & (0xFFu << (8 - to)));
  }

  std::vector<std::uint8_t> bits_;
  int stride_ = 0;
  Extent extent_;
};

// cairo's PDF surface, a page added as each comes. Each colour of a page but the paper's white
// is painted through its own 1-bit mask, which cairo writes as a stencil mask: a fraction of the
// bytes of a full-colour picture of the page.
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
    const Context context(cairo_create(document_.get()));
    // The printable width in the middle of the fanfold, between its sprocket strips.
    cairo_translate(context.get(), (paper_points_ - printable_points) / 2, 0);
    cairo_scale(context.get(), points_per_inch / dpi, points_per_inch / dpi);
    const std::vector<int> masks = mask_colours(picture);
    for (std::size_t colour = 0; colour < masks.size(); ++colour) {
      if (masks[colour] < 0 || masks_[masks[colour]].extent().empty())
        continue;
      const InkMask& mask = masks_[masks[colour]];
      int left = 0;
      int top = 0;
      const Surface bits = mask.picture(left, top);
      const Pattern pattern(cairo_pattern_create_for_surface(bits.get()));
      // Dots stay dots when a viewer enlarges the page.
      cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
      cairo_matrix_t at;
      cairo_matrix_init_translate(&at, -left, -top);
      cairo_pattern_set_matrix(pattern.get(), &at);
      const Rgb rgb = picture.palette[colour];
      cairo_set_source_rgb(context.get(), rgb.red / 255.0, rgb.green / 255.0, rgb.blue / 255.0);
      cairo_mask(context.get(), pattern.get());
    }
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

  // Draws each colour of the page but white into a mask of its own; for each palette number, the
  // mask it went to (-1 for white).
  std::vector<int> mask_colours(const Page& page) {
    std::vector<int> masks(page.palette.size(), -1);
    int used = 0;
    for (std::size_t colour = 0; colour < masks.size(); ++colour) {
      if (page.palette[colour] != Rgb{})
        masks[colour] = used++;
    }
    if (masks_.size() < static_cast<std::size_t>(used))
      masks_.resize(static_cast<std::size_t>(used));
    for (int mask = 0; mask < used; ++mask)
      masks_[mask].start_page(page.width, page.height);
    const std::uint16_t* pixel = page.pixels.data();
    for (int y = 0; y < page.height; ++y, pixel += page.width) {
      for (int x = 0; x < page.width;) {
        const std::uint16_t colour = pixel[x];
        int end = x + 1;
        while (end < page.width && pixel[end] == colour)
          ++end;
        if (masks[colour] >= 0)
          masks_[masks[colour]].set_run(y, x, end);
        x = end;
      }
    }
    return masks;
  }

  WriteBytes write_;
  void* closure_;
  double paper_points_;
  std::vector<InkMask> masks_;  // kept from page to page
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
