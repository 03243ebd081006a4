// SPDX-License-Identifier: MIT
// htview's command line.
#pragma once

#include <filesystem>
#include <string>

#include "host/printer/printout.h"
#include "programs/options/command_line.h"

namespace huetrace::htview {

struct Options {
  std::string stream;  // - for standard input
  std::string output;  // as given to -o; - for standard output, empty: beside the stream
  printer::PageOptions page;
  int dpi = printer::dots_per_inch;
  // --follow: the stream is a file that grows, and each printout goes into the folder -o names.
  bool follow = false;
  bool once = false;          // what the file holds, then stop
  double idle_seconds = 3.0;  // a silence that ends a printout
  bool png_pages = false;     // --format png: each printout as PNG pages, not a PDF
};

extern const options::CommandLine<Options> command_line;

// The image's path: -o as given, else the stream's with the extension .png.
std::filesystem::path image_path(const Options& options);

}  // namespace huetrace::htview
