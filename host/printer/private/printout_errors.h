// SPDX-License-Identifier: MIT
// The printer's errors as its parts make them. The inner parts (the model, its paper, palette
// and typeface) end a rendering midway by throwing RenderingStopped; the function of printout.h
// that started them catches it and gives its error to the caller. Nothing outside the printer
// sees it.
#pragma once

#include <string>
#include <utility>

#include "host/printer/printout.h"

namespace huetrace::printer {

struct RenderingStopped {
  PrintoutError error;
};

[[noreturn]] inline void stop_rendering(PrintoutErrorKind kind, std::string message) {
  throw RenderingStopped{{kind, std::move(message)}};
}

// A file of the printout that could not be written: `message` names it and says why.
inline host::Unexpected<PrintoutError> unwritable(std::string message) {
  return host::Unexpected(PrintoutError{PrintoutErrorKind::unwritable, std::move(message)});
}

}  // namespace huetrace::printer
