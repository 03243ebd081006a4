// SPDX-License-Identifier: MIT
// The PrintoutWriter of a PDF, which PrintoutWriter::to chooses for a name ending in .pdf.
#pragma once

#include <memory>

#include "host/printer/printout.h"

namespace huetrace::printer {

PrintoutResult<std::unique_ptr<PrintoutWriter>> pdf_writer(PrintoutWriter::Destination destination);

}  // namespace huetrace::printer
