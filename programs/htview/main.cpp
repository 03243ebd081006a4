// htview: what a colour 24-pin printer would print from a byte stream, as PNG pages.
#include <unistd.h>

#include <charconv>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/user_file.h"
#include "printer/printout.h"

namespace {

namespace files = huetrace::files;
namespace printer = huetrace::printer;

constexpr std::string_view usage =
    "usage: htview STREAM [-o PNG] [--wide] "
    "[--page-length INCHES|continuous] [--dpi N]\n";

constexpr std::string_view help_text = R"(
Renders a printer byte stream (ESC/P, as HT sends it) as a colour 24-pin printer would print it.

  STREAM                 the stream file (at most 64 MiB), or - for standard input
  -o PNG                 the image to write; by default STREAM with its extension replaced
                         by .png (required when reading standard input)
  --wide                 a 132-column printer: 13.6 inches printable instead of 8
  --page-length INCHES   the length of a sheet of continuous paper, 1 to 100 (default 11)
  --page-length continuous
                         one image of the whole printout instead of pages
  --dpi N                the resolution of the images, 18 to 720 (default 180, the printer's)

A printout of one page is written to PNG as named. A printout of several pages is written one
file per page, with the page number before the extension: out.png gives out-1.png, out-2.png, ...
)";

// Far more than any printout: HT's longest dump is about 2 MiB.
constexpr std::size_t max_stream_bytes = std::size_t{64} << 20;
// A stream may come through a pipe (standard input, a shell's <(...)).
constexpr auto stream_sources = files::Accepted::plain_file_or_pipe;

constexpr int min_dpi = 18;
constexpr int max_dpi = 720;

struct Arguments {
  std::string stream;
  std::string output;
  printer::PageOptions page;
  int dpi = printer::dots_per_inch;
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <typename Number>
std::optional<Number> number_from(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Returns nothing when help was asked for.
std::optional<Arguments> parse_arguments(int argc, char** argv) {
  Arguments arguments;
  bool have_stream = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) {
        throw UsageError(std::string(argument) + " needs a value");
      }
      return argv[++i];
    };
    if (argument == "-h" || argument == "--help") {
      return std::nullopt;
    } else if (argument == "-o") {
      arguments.output = value();
    } else if (argument == "--wide") {
      arguments.page.wide_carriage = true;
    } else if (argument == "--page-length") {
      const std::string_view length = value();
      if (length == "continuous") {
        arguments.page.page_length_inches.reset();
      } else {
        const auto inches = number_from<double>(length);
        if (!inches || !(*inches >= 1 && *inches <= 100)) {
          throw UsageError("--page-length takes inches from 1 to 100 or 'continuous', not '" +
                           std::string(length) + "'");
        }
        arguments.page.page_length_inches = *inches;
      }
    } else if (argument == "--dpi") {
      const std::string_view text = value();
      const auto dpi = number_from<int>(text);
      if (!dpi || *dpi < min_dpi || *dpi > max_dpi) {
        throw UsageError("--dpi takes a whole number from 18 to 720, not '" + std::string(text) +
                         "'");
      }
      arguments.dpi = *dpi;
    } else if (argument.size() > 1 && argument[0] == '-') {
      throw UsageError("unknown option " + std::string(argument));
    } else if (have_stream) {
      throw UsageError("one stream at a time: '" + std::string(argument) + "' is one too many");
    } else {
      arguments.stream = argument;
      have_stream = true;
    }
  }
  if (!have_stream) {
    throw UsageError("no stream given");
  }
  if (arguments.output.empty()) {
    if (arguments.stream == "-") {
      throw UsageError("reading standard input needs -o PNG");
    }
    arguments.output = std::filesystem::path(arguments.stream).replace_extension(".png").string();
  }
  return arguments;
}

std::vector<std::uint8_t> read_stream(const std::string& name) {
  auto read = name == "-" ? files::read_user_descriptor(STDIN_FILENO, "standard input",
                                                        {max_stream_bytes}, stream_sources)
                          : files::read_user_file(name, {max_stream_bytes}, stream_sources);
  if (const auto* error = std::get_if<std::string>(&read))
    throw std::runtime_error(*error);
  return std::move(std::get<std::vector<std::uint8_t>>(read));
}

int run(const Arguments& arguments) {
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
  const std::filesystem::path output = arguments.output;
  const std::size_t pages = printout.pages.size();
  const auto page_paths = printer::page_files(output, pages);
  for (const std::filesystem::path& file : page_paths) {
    if (arguments.stream != "-" && files::same_file(file, arguments.stream)) {
      throw UsageError("the image " + file.string() + " would overwrite the stream " +
                       arguments.stream + ": give -o PNG");
    }
  }
  printer::write_pages(printout, page_paths, arguments.dpi);
  if (printout.blank) {
    std::cerr << "htview: nothing printable in " << name << "; "
              << (pages == 1 ? "wrote a blank page to " + output.string()
                             : "wrote " + std::to_string(pages) + " blank pages")
              << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::optional<Arguments> arguments = parse_arguments(argc, argv);
    if (!arguments) {
      std::cout << usage << help_text;
      return 0;
    }
    return run(*arguments);
  } catch (const UsageError& error) {
    std::cerr << "htview: " << error.what() << "\n" << usage;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "htview: " << error.what() << "\n";
    return 1;
  }
}
