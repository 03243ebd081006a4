// htview: what a colour 24-pin printer would print from a byte stream, as PNG pages or a PDF.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "host/files/replaced_file.h"
#include "host/files/user_file.h"
#include "host/printer/printout.h"
#include "programs/htview/htview_follow.h"
#include "programs/htview/htview_options.h"
#include "programs/options/build_version.h"

namespace {

namespace files = huetrace::files;
namespace printer = huetrace::printer;
using huetrace::htview::Options;

constexpr int unreadable_or_unwritable = 1;
constexpr int bad_usage = 2;

// Far more than any printout: HT's longest dump is about 2 MiB.
constexpr std::size_t max_stream_bytes = std::size_t{64} << 20;
// A stream may come through a pipe (standard input, a shell's <(...)).
constexpr auto stream_sources = files::Accepted::plain_file_or_pipe;

// A FIFO is read as standard input is: opened once its writer opens it, read to its end.
std::variant<std::vector<std::uint8_t>, std::string> read_fifo(const std::string& name) {
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0)
    return "cannot read " + name + ": " + std::strerror(errno);
  auto read = files::read_user_descriptor(descriptor, name, {max_stream_bytes}, stream_sources);
  ::close(descriptor);
  return read;
}

std::vector<std::uint8_t> read_stream(const std::string& name) {
  struct stat status {};
  const bool fifo = name != files::standard_stream && ::stat(name.c_str(), &status) == 0 &&
                    S_ISFIFO(status.st_mode);
  auto read = name == files::standard_stream
                  ? files::read_user_descriptor(STDIN_FILENO, "standard input", {max_stream_bytes},
                                                stream_sources)
              : fifo ? read_fifo(name)
                     : files::read_user_file(name, {max_stream_bytes}, stream_sources);
  if (const auto* error = std::get_if<std::string>(&read))
    throw std::runtime_error(*error);
  return std::move(std::get<std::vector<std::uint8_t>>(read));
}

// Whatever its name, no page may be the stream itself (a hard link, a stream named as a page).
void refuse_page_over_the_stream(const std::filesystem::path& page, const std::string& stream) {
  if (stream != files::standard_stream && files::same_file(page, stream)) {
    throw std::runtime_error("the image " + page.string() + " would overwrite the stream " +
                             stream + ": give -o FILE");
  }
}

// A PDF's title: the stream file's name, as a document viewer shows it in its title bar.
std::string title_of(const std::string& stream_name) {
  return std::filesystem::path(stream_name).filename().string();
}
std::string creator() {
  return std::string("htview ") + huetrace::options::project_version;
}

// One page as PNG on standard output, for -o -: the pages after the first are only counted.
class StandardOutput final : public printer::PageReceiver {
 public:
  explicit StandardOutput(int dpi) : dpi_(dpi) {}

  void take(printer::Page page) override {
    if (pages_++ == 0)
      first_ = std::move(page);
  }

  void finish() const {
    if (pages_ != 1) {
      throw std::runtime_error("the printout has " + std::to_string(pages_) +
                               " pages: standard output takes one (name a file for the pages, or "
                               "use --page-length continuous)");
    }
    const std::vector<std::uint8_t> png = printer::encode_png(printer::scale_to_dpi(first_, dpi_));
    if (std::fwrite(png.data(), 1, png.size(), stdout) != png.size() || std::fflush(stdout) != 0)
      throw std::runtime_error(std::string("cannot write standard output: ") +
                               std::strerror(errno));
  }

 private:
  int dpi_;
  std::size_t pages_ = 0;
  printer::Page first_;
};

// What the printer made of the stream besides the picture, on standard error.
void tell_about(const printer::PrintoutSummary& printout, const std::string& name) {
  if (printout.truncated) {
    std::cerr << "htview: " << name
              << " ends inside a printer command; that command was left out\n";
  }
  for (const printer::IgnoredInkSelection& ignored : printout.ignored_inks) {
    std::cerr << "htview: " << name << ": " << printer::describe(ignored) << "\n";
  }
  for (const printer::SkippedCommand& skipped : printout.skipped_commands) {
    std::cerr << "htview: " << name << ": " << printer::describe(skipped) << "\n";
  }
}

struct Rendered {
  std::size_t pages = 1;
  bool blank = false;
};

// Renders `stream` (`name` in messages) into `output`, each page going to its file as the printer
// finishes it, so that a long printout is never held whole.
Rendered render_into(std::span<const std::uint8_t> stream, const std::string& name,
                     const Options& arguments, const std::filesystem::path& output) {
  Rendered rendered;
  try {
    if (output == files::standard_stream) {
      StandardOutput standard_output(arguments.dpi);
      const auto printout = printer::render_stream(stream, arguments.page, standard_output);
      tell_about(printout, name);
      standard_output.finish();
      rendered.blank = printout.blank;
    } else {
      printer::PrintoutWriter::Destination destination{
          .path = output,
          .dpi = arguments.dpi,
          .info = {title_of(name), creator()},
          .paper_width_inches = printer::paper_width_inches(arguments.page),
          .check_name = [&](const std::filesystem::path& page) {
            refuse_page_over_the_stream(page, arguments.stream);
          }};
      const auto writer = printer::PrintoutWriter::to(std::move(destination));
      const auto printout = printer::render_stream(stream, arguments.page, *writer);
      tell_about(printout, name);
      writer->finish();
      rendered.pages = writer->pages();
      rendered.blank = printout.blank;
    }
  } catch (const printer::StripTooLong& error) {
    throw std::runtime_error(name + ": " + error.what() +
                             "; print it on pages (--page-length INCHES)");
  } catch (const printer::TooManyPages& error) {
    throw std::runtime_error(name + ": " + error.what() + "; nothing was written");
  }
  return rendered;
}

int run(const Options& arguments) {
  const std::vector<std::uint8_t> stream = read_stream(arguments.stream);
  const std::string name =
      arguments.stream == files::standard_stream ? "standard input" : arguments.stream;
  const std::filesystem::path output = huetrace::htview::image_path(arguments);
  const Rendered rendered = render_into(stream, name, arguments, output);
  if (rendered.blank) {
    std::cerr << "htview: nothing printable in " << name << "; "
              << (rendered.pages == 1
                      ? "wrote a blank page to " + (arguments.output == files::standard_stream
                                                        ? "standard output"
                                                        : output.string())
                      : "wrote " + std::to_string(rendered.pages) + " blank pages")
              << "\n";
  }
  if (const auto files = printer::describe_page_files(output, rendered.pages))
    std::cerr << "htview: " << *files << "\n";
  return 0;
}

// Each printout of a file that grows, as it ends, into the folder -o names.
int follow(const Options& arguments) {
  const huetrace::htview::FollowSettings settings{
      .stream = arguments.stream,
      .folder = arguments.output,
      .extension = arguments.png_pages ? ".png" : ".pdf",
      .times = {.idle =
                    std::chrono::milliseconds(static_cast<long>(arguments.idle_seconds * 1000))},
      .once = arguments.once};
  const auto write = [&](std::span<const std::uint8_t> printout,
                         const std::filesystem::path& first_file) {
    huetrace::htview::Written written;
    try {
      const Rendered rendered = render_into(printout, arguments.stream, arguments, first_file);
      written.files = printer::page_files(first_file, rendered.pages);
    } catch (const std::exception& error) {
      written.error = error.what();
    }
    return written;
  };
  return huetrace::htview::follow(settings, write, stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options arguments;
  if (const auto answered = huetrace::options::read_command_line(
          huetrace::htview::command_line, argc, argv, arguments, bad_usage)) {
    return *answered;
  }
  if (arguments.output == files::standard_stream && ::isatty(STDOUT_FILENO)) {
    std::cerr << "htview: the printout is a PNG picture: not writing it to a terminal (name a "
                 "file with -o, or redirect standard output)\n";
    return bad_usage;
  }
  huetrace::files::report_size_limit_as_write_error();
  try {
    return arguments.follow ? follow(arguments) : run(arguments);
  } catch (const std::exception& error) {
    std::cerr << "htview: " << error.what() << "\n";
    return unreadable_or_unwritable;
  }
}
