// SPDX-License-Identifier: MIT
// The module cairo's PDF document is loaded from (pdf_document.h): a shared object of its own,
// whose one entry point opens a document.
#pragma once

#include "host/printer/pdf_document.h"

namespace huetrace::printer {

// open_pdf_document under a plain name; the caller owns the document it gives.
using OpenPdfDocument = PdfDocument* (*)(const DocumentInfo& info, double paper_points,
                                         PdfDocument::WriteBytes write, void* closure);
inline constexpr const char* pdf_module_entry = "huetrace_open_pdf_document";

}  // namespace huetrace::printer
