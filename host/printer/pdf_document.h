// SPDX-License-Identifier: MIT
// The PDF file a printout's pages are drawn into, made with cairo. Most programs link cairo's
// document in (cairo_pdf_document.cpp); htprint, which writes a PDF only for a preview, loads it
// the first time it writes one (on_demand/), so that its other runs do not load cairo and the dozen
// libraries cairo brings.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/printer/printout.h"

namespace huetrace::printer {

class PdfDocument {
 public:
  // Where the document's bytes go; false when they could not be written, which ends the writing
  // (the caller keeps the reason).
  using WriteBytes = bool (*)(void* closure, std::span<const std::uint8_t> bytes);

  virtual ~PdfDocument() = default;
  // A page `page_points` long, its picture (at `dpi`) `printable_points` wide in the middle of
  // the paper; a picture of no pixels leaves the page blank. cairo's reason when the page could
  // not be drawn.
  virtual host::Expected<host::Done> add_page(const Page& picture, int dpi, double page_points,
                                              double printable_points) = 0;
  // Writes what is left of the document; cairo's reason when it could not.
  virtual host::Expected<host::Done> finish() = 0;
};

// A document on paper `paper_points` wide, described by `info`, its bytes handed to `write` as
// they come; why not when cairo cannot be had.
host::Expected<std::unique_ptr<PdfDocument>> open_pdf_document(const DocumentInfo& info,
                                                               double paper_points,
                                                               PdfDocument::WriteBytes write,
                                                               void* closure);

}  // namespace huetrace::printer
