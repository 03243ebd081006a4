// SPDX-License-Identifier: MIT
// The PDF module's entry point, around the linked-in document of cairo_pdf_document.cpp.
#include <type_traits>

#include "host/printer/on_demand/pdf_module.h"

extern "C" [[gnu::visibility("default")]] huetrace::printer::PdfDocument*
huetrace_open_pdf_document(const huetrace::printer::DocumentInfo& info, double paper_points,
                           huetrace::printer::PdfDocument::WriteBytes write, void* closure) {
  // cairo's own document is always made: its failures show when it is written.
  return huetrace::printer::open_pdf_document(info, paper_points, write, closure)->release();
}

// The loader calls it through this type.
static_assert(
    std::is_same_v<decltype(&huetrace_open_pdf_document), huetrace::printer::OpenPdfDocument>);
