// SPDX-License-Identifier: MIT
// cairo's PDF document, loaded from its module the first time a document is opened. The module
// lives at a fixed place relative to the program's own file (HUETRACE_PDF_MODULE, as installed and
// in the build tree alike), never where a search path or the user would say.
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "host/printer/on_demand/pdf_module.h"

namespace huetrace::printer {
namespace {

host::Expected<std::filesystem::path> module_path() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return host::Unexpected("cannot find the PDF writer: where this program lives is unknown (" +
                            error.message() + ")");
  return (program.parent_path() / HUETRACE_PDF_MODULE).lexically_normal();
}

// Loaded once and kept: the documents' code is the module's.
host::Expected<OpenPdfDocument> load_entry() {
  const auto module = module_path();
  if (!module)
    return host::Unexpected(module.error());
  void* handle = ::dlopen(module->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr)
    return host::Unexpected(std::string("cannot load the PDF writer: ") + ::dlerror());
  void* entry = ::dlsym(handle, pdf_module_entry);
  if (entry == nullptr) {
    return host::Unexpected("the PDF writer " + module->string() + " has no " + pdf_module_entry +
                            ": it is not this build's");
  }
  return reinterpret_cast<OpenPdfDocument>(entry);
}

}  // namespace

host::Expected<std::unique_ptr<PdfDocument>> open_pdf_document(const DocumentInfo& info,
                                                               double paper_points,
                                                               PdfDocument::WriteBytes write,
                                                               void* closure) {
  static const host::Expected<OpenPdfDocument> open = load_entry();
  return open.transform([&](OpenPdfDocument entry) {
    return std::unique_ptr<PdfDocument>(entry(info, paper_points, write, closure));
  });
}

}  // namespace huetrace::printer
