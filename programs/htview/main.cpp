// htview: what a colour 24-pin printer would print from a byte stream, as PNG pages.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "printer/printout.h"
#include "programs/htview/htview_options.h"

namespace {

namespace printer = huetrace::printer;
using huetrace::htview::Options;

constexpr int unreadable_or_unwritable = 1;
constexpr int bad_usage = 2;

std::vector<std::uint8_t> read_stream(const std::string& name) {
  std::FILE* file = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  const std::string shown = name == "-" ? "standard input" : name;
  if (!file) {
    throw std::runtime_error("cannot read " + shown + ": " + std::strerror(errno));
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + count);
  }
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  if (file != stdin) {
    std::fclose(file);
  }
  if (failed) {
    throw std::runtime_error("cannot read " + shown + ": " + std::strerror(error));
  }
  return bytes;
}

// One page as PNG on standard output, for -o -.
void write_standard_output(const printer::Printout& printout, int dpi) {
  if (printout.pages.size() != 1) {
    throw std::runtime_error("the printout has " + std::to_string(printout.pages.size()) +
                             " pages: standard output takes one (name a file for the pages, or "
                             "use --page-length continuous)");
  }
  const std::vector<std::uint8_t> png =
      printer::encode_png(printer::scale_to_dpi(printout.pages[0], dpi));
  if (std::fwrite(png.data(), 1, png.size(), stdout) != png.size() || std::fflush(stdout) != 0)
    throw std::runtime_error(std::string("cannot write standard output: ") + std::strerror(errno));
}

int run(const Options& arguments) {
  const std::vector<std::uint8_t> stream = read_stream(arguments.stream);
  const printer::Printout printout = printer::render_stream(stream, arguments.page);
  const std::string name = arguments.stream == "-" ? "standard input" : arguments.stream;
  if (printout.truncated) {
    std::cerr << "htview: " << name
              << " ends inside a printer command; that command was left out\n";
  }
  if (printout.paper_ran_out) {
    std::cerr << "htview: " << name << " feeds more than " << arguments.page.paper_limit_inches
              << " inches of paper; the rest was not printed\n";
  }
  const std::filesystem::path output = huetrace::htview::image_path(arguments);
  const std::size_t pages = printout.pages.size();
  if (arguments.output == "-")
    write_standard_output(printout, arguments.dpi);
  else
    printer::write_pages(printout, printer::page_files(output, pages), arguments.dpi);
  if (printout.blank) {
    std::cerr << "htview: nothing printable in " << name << "; "
              << (pages == 1 ? "wrote a blank page to " +
                                   (arguments.output == "-" ? "standard output" : output.string())
                             : "wrote " + std::to_string(pages) + " blank pages")
              << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options arguments;
  if (const auto answered = huetrace::options::read_command_line(
          huetrace::htview::command_line, argc, argv, arguments, bad_usage)) {
    return *answered;
  }
  try {
    return run(arguments);
  } catch (const std::exception& error) {
    std::cerr << "htview: " << error.what() << "\n";
    return unreadable_or_unwritable;
  }
}
