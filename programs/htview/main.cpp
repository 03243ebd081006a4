// SPDX-License-Identifier: MIT
// htview: what a colour 24-pin printer would print from a byte stream, as PNG pages or a PDF.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "host/files/replaced_file.h"
#include "host/files/user_file.h"
#include "host/posix/unique_fd.h"
#include "host/printer/printout.h"
#include "programs/htview/htview_follow.h"
#include "programs/htview/htview_options.h"
#include "programs/options/build_version.h"

namespace {

namespace files = huetrace::files;
namespace host = huetrace::host;
namespace printer = huetrace::printer;
using huetrace::htview::Options;

constexpr int unreadable_or_unwritable = 1;
constexpr int bad_usage = 2;

// Far more than any printout: HT's longest dump is about 2 MiB.
constexpr std::size_t max_stream_bytes = std::size_t{64} << 20;
// A stream may come through a pipe (standard input, a shell's <(...)).
constexpr auto stream_sources = files::Accepted::plain_file_or_pipe;

// A FIFO is read as standard input is: opened once its writer opens it, read to its end.
host::Expected<std::vector<std::uint8_t>> read_fifo(const std::string& name) {
  const host::UniqueFd descriptor(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!descriptor)
    return host::Unexpected("cannot read " + name + ": " + std::strerror(errno));
  return files::read_user_descriptor(descriptor.get(), name, {max_stream_bytes}, stream_sources);
}

host::Expected<std::vector<std::uint8_t>> read_stream(const std::string& name) {
  struct stat status {};
  const bool fifo = name != files::standard_stream && ::stat(name.c_str(), &status) == 0 &&
                    S_ISFIFO(status.st_mode);
  return name == files::standard_stream
             ? files::read_user_descriptor(STDIN_FILENO, "standard input", {max_stream_bytes},
                                           stream_sources)
         : fifo ? read_fifo(name)
                : files::read_user_file(name, {max_stream_bytes}, stream_sources);
}

// Whatever its name, no page may be the stream itself (a hard link, a stream named as a page).
host::Expected<host::Done> refuse_page_over_the_stream(const std::filesystem::path& page,
                                                       const std::string& stream) {
  if (stream != files::standard_stream && files::same_file(page, stream))
    return host::Unexpected("the image " + page.string() + " would overwrite the stream " + stream +
                            ": give -o FILE");
  return host::Done{};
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

  printer::PrintoutResult<host::Done> take(printer::Page page) override {
    if (pages_++ == 0)
      first_ = std::move(page);
    return host::Done{};
  }

  host::Expected<host::Done> finish() const {
    if (pages_ != 1) {
      return host::Unexpected("the printout has " + std::to_string(pages_) +
                              " pages: standard output takes one (name a file for the pages, or "
                              "use --page-length continuous)");
    }
    const auto png = printer::scale_to_dpi(first_, dpi_).and_then([](const printer::Page& page) {
      return printer::encode_png(page);
    });
    if (!png)
      return host::Unexpected(png.error().message);
    if (std::fwrite(png->data(), 1, png->size(), stdout) != png->size() || std::fflush(stdout) != 0)
      return host::Unexpected(std::string("cannot write standard output: ") + std::strerror(errno));
    return host::Done{};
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

// What a user is told of a printout that was not made: the limits say what to do about them.
std::string message_of(const printer::PrintoutError& error, const std::string& name) {
  switch (error.kind) {
    case printer::PrintoutErrorKind::strip_too_long:
      return name + ": " + error.message + "; print it on pages (--page-length INCHES)";
    case printer::PrintoutErrorKind::too_many_pages:
      return name + ": " + error.message + "; nothing was written";
    default:
      return error.message;
  }
}

// The printout's pages, and whether nothing printed: each page goes to its file as the printer
// finishes it, so that a long printout is never held whole.
struct Rendered {
  std::size_t pages = 1;
  bool blank = false;
};
// Renders `stream` (`name` in messages) into `output`.
host::Expected<Rendered> render_into(std::span<const std::uint8_t> stream, const std::string& name,
                                     const Options& arguments,
                                     const std::filesystem::path& output) {
  if (output == files::standard_stream) {
    StandardOutput standard_output(arguments.dpi);
    const auto printout = printer::render_stream(stream, arguments.page, standard_output);
    if (!printout)
      return host::Unexpected(message_of(printout.error(), name));
    tell_about(*printout, name);
    return standard_output.finish().transform([&](host::Done) {
      return Rendered{1, printout->blank};
    });
  }
  printer::PrintoutWriter::Destination destination{
      .path = output,
      .dpi = arguments.dpi,
      .info = {title_of(name), creator()},
      .paper_width_inches = printer::paper_width_inches(arguments.page),
      .check_name = [&](const std::filesystem::path& page) {
        return refuse_page_over_the_stream(page, arguments.stream);
      }};
  const auto writer = printer::PrintoutWriter::to(std::move(destination));
  if (!writer)
    return host::Unexpected(message_of(writer.error(), name));
  const auto printout = printer::render_stream(stream, arguments.page, **writer);
  if (!printout)
    return host::Unexpected(message_of(printout.error(), name));
  tell_about(*printout, name);
  if (const auto finished = (*writer)->finish(); !finished)
    return host::Unexpected(message_of(finished.error(), name));
  return Rendered{(*writer)->pages(), printout->blank};
}

int run(const Options& arguments) {
  const auto stream = read_stream(arguments.stream);
  if (!stream) {
    std::cerr << "htview: " << stream.error() << "\n";
    return unreadable_or_unwritable;
  }
  const std::string name =
      arguments.stream == files::standard_stream ? "standard input" : arguments.stream;
  const std::filesystem::path output = huetrace::htview::image_path(arguments);
  const auto rendered = render_into(*stream, name, arguments, output);
  if (!rendered) {
    std::cerr << "htview: " << rendered.error() << "\n";
    return unreadable_or_unwritable;
  }
  const auto [pages, blank] = *rendered;
  if (blank) {
    std::cerr << "htview: nothing printable in " << name << "; "
              << (pages == 1 ? "wrote a blank page to " +
                                   (arguments.output == files::standard_stream ? "standard output"
                                                                               : output.string())
                             : "wrote " + std::to_string(pages) + " blank pages")
              << "\n";
  }
  if (const auto files = printer::describe_page_files(output, pages))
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
    if (const auto rendered = render_into(printout, arguments.stream, arguments, first_file))
      written.files = printer::page_files(first_file, rendered->pages);
    else
      written.error = rendered.error();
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
  return arguments.follow ? follow(arguments) : run(arguments);
}
