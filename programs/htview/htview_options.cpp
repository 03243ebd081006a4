// SPDX-License-Identifier: MIT
#include "programs/htview/htview_options.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include "host/files/user_file.h"
#include "host/printer/printout.h"

namespace huetrace::htview {

namespace {

using options::Problem;

constexpr int min_dpi = 18;
constexpr int max_dpi = 720;

template <typename Number>
std::optional<Number> number_from(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

constexpr std::array<options::Option<Options>, 11> rows = {{
    {{"output", 'o', "FILE",
      "where the printout goes: FILE.pdf, one PDF of every page; FILE.png, PNG pages; or - for "
      "standard output (PNG, a printout of one page, not to a terminal). By default STREAM with "
      "its extension replaced by .png (required when reading standard input)",
      options::files_ending("png pdf")},
     [](Options& o, std::string_view v) -> Problem {
       if (v.empty())
         return "needs a file name";
       if (!printer::names_printout_form(std::string(v)))
         return "'" + std::string(v) + "': a printout is written as FILE.png or FILE.pdf";
       o.output = std::string(v);
       return std::nullopt;
     }},
    {{"wide", 0, "", "a 132-column printer: 13.6 inches printable instead of 8",
      options::no_completion},
     [](Options& o, std::string_view) -> Problem {
       o.page.wide_carriage = true;
       return std::nullopt;
     }},
    {{"pins", 0, "N",
      "the printer's head: 24 pins (the default) or 9, whose feeds count in 1/216 inch and whose "
      "dots are 1/72 inch apart",
      options::one_of("9 24")},
     [](Options& o, std::string_view v) -> Problem {
       if (v == "9") {
         o.page.head = printer::PrintHead::nine_pin;
       } else if (v == "24") {
         o.page.head = printer::PrintHead::twenty_four_pin;
       } else {
         return "takes 9 or 24, not '" + std::string(v) + "'";
       }
       return std::nullopt;
     }},
    {{"paper", 0, "SIZE",
      "fanfold: 8.5 inches wide (14.9 with --wide), pages of --page-length, drawn with its tractor "
      "strips, sprocket holes and perforations; letter (8.5 x 11 inches) or a4 (210 x 297 mm). By "
      "default the pages of fanfold paper, the printed width alone",
      options::one_of("fanfold letter a4")},
     [](Options& o, std::string_view v) -> Problem {
       o.page.tractor_strips = v == "fanfold";
       if (v == "fanfold") {
         o.page.paper = printer::PaperSize::fanfold;
       } else if (v == "letter") {
         o.page.paper = printer::PaperSize::letter;
         o.page.page_length_inches = 11.0;
       } else if (v == "a4") {
         o.page.paper = printer::PaperSize::a4;
         o.page.page_length_inches = printer::a4_length_inches;
       } else {
         return "takes fanfold, letter or a4, not '" + std::string(v) + "'";
       }
       return std::nullopt;
     }},
    {{"greenbar", 0, "", "the paper has pale green bands half an inch high, as greenbar paper does",
      options::no_completion},
     [](Options& o, std::string_view) -> Problem {
       o.page.greenbar = true;
       return std::nullopt;
     }},
    {{"page-length", 0, "INCHES",
      "the length of a sheet of continuous paper, 1 to 100 (default 11), or 'continuous': one "
      "image of the whole printout instead of pages, 200 inches long at most",
      options::one_of("continuous")},
     [](Options& o, std::string_view v) -> Problem {
       if (v == "continuous") {
         o.page.page_length_inches.reset();
         return std::nullopt;
       }
       const auto inches = number_from<double>(v);
       if (!inches || !(*inches >= 1 && *inches <= 100))
         return "takes inches from 1 to 100 or 'continuous', not '" + std::string(v) + "'";
       o.page.page_length_inches = *inches;
       return std::nullopt;
     }},
    {{"dpi", 0, "N", "the resolution of the images, 18 to 720 (default 180, the printer's)",
      options::no_completion},
     [](Options& o, std::string_view v) -> Problem {
       const auto dpi = number_from<int>(v);
       if (!dpi || *dpi < min_dpi || *dpi > max_dpi)
         return "takes a whole number from 18 to 720, not '" + std::string(v) + "'";
       o.dpi = *dpi;
       return std::nullopt;
     }},
    {{"follow", 0, "",
      "STREAM is a printer file that grows (HTLPT's, an emulator's): watch it and write each "
      "printout, as it ends, into the folder -o names, as a new file named by the time it ended",
      options::no_completion},
     [](Options& o, std::string_view) -> Problem {
       o.follow = true;
       return std::nullopt;
     }},
    {{"once", 0, "", "with --follow: write the printouts the file holds now, then stop",
      options::no_completion},
     [](Options& o, std::string_view) -> Problem {
       o.once = true;
       return std::nullopt;
     }},
    {{"idle", 0, "SECONDS",
      "with --follow: how long a silence ends a printout, 0.1 to 3600 (default 3; a form feed "
      "followed by a second's silence ends it too)",
      options::no_completion},
     [](Options& o, std::string_view v) -> Problem {
       const auto seconds = number_from<double>(v);
       if (!seconds || !(*seconds >= 0.1 && *seconds <= 3600))
         return "takes seconds from 0.1 to 3600, not '" + std::string(v) + "'";
       o.idle_seconds = *seconds;
       return std::nullopt;
     }},
    {{"format", 0, "FORM",
      "with --follow: each printout as a PDF (pdf, the default) or as PNG pages (png)",
      options::one_of("pdf png")},
     [](Options& o, std::string_view v) -> Problem {
       if (v != "pdf" && v != "png")
         return "takes pdf or png, not '" + std::string(v) + "'";
       o.png_pages = v == "png";
       return std::nullopt;
     }},
}};

Problem check_following(const Options& o) {
  if (!o.follow) {
    if (o.once || o.png_pages || o.idle_seconds != Options{}.idle_seconds)
      return "--once, --idle and --format go with --follow";
    return std::nullopt;
  }
  if (o.stream == files::standard_stream)
    return "--follow watches a file, not standard input";
  if (o.output.empty() || o.output == files::standard_stream || printer::names_pdf(o.output) ||
      std::filesystem::path(o.output).extension() == ".png")
    return "--follow writes its printouts into a folder: give -o FOLDER";
  return std::nullopt;
}

}  // namespace

const options::CommandLine<Options> command_line{
    {"htview", "[OPTION]... STREAM\n--follow [OPTION]... STREAM -o FOLDER",
     "Renders a printer byte stream (ESC/P or ESC/P2, as HT or any other program sends it) as a "
     "colour 24-pin printer, or a 9-pin one, would print it. STREAM is the stream file (at most 64 "
     "MiB), or - for standard input.",
     "A printout of one page is written to PNG as named. A printout of several pages is written "
     "one file per page, with the page number before the extension: out.png gives out-1.png, "
     "out-2.png, ... A PDF holds every page, each on fanfold paper (8.5 inches wide, 14.9 with "
     "--wide) as long as the page, its picture at the resolution --dpi gives. Several files are "
     "named on standard error (out.png: 5 pages, out-1.png to out-5.png); numbered pages of an "
     "earlier, longer printout are not removed.\n\n"
     "Each page is written as it is finished. A printout of more than 1000 pages (far more than "
     "any real one) is refused, and so is one continuous image longer than 200 inches.\n\n"
     "An ESC r whose colour is none of the ribbon's 0 to 6 changes nothing, as on a printer; each "
     "such value is told once on standard error, with how often the stream sent it; so is each "
     "command the printer does not have, which it skips.\n\n"
     "With --follow, each printout in a file that grows is written as it ends: at a reset "
     "(ESC @) after printed data, at a form feed followed by a second's silence, or after "
     "--idle seconds without new bytes. Each goes into FOLDER as printout-YYYYMMDD-HHMMSS.pdf "
     "(or .png pages with --format png), in local time, named on standard output. A file cut "
     "back or made anew is read from its start; how far the printouts written go is kept in "
     "FOLDER, so nothing is written twice, also by a later run. SIGINT or SIGTERM finishes the "
     "printout in hand and stops.\n\n"
     "Exit status: 0 rendered; 1 the stream could not be read, an image not written, the "
     "printout would have more than 1000 pages, or a continuous image would be longer than 200 "
     "inches; 2 bad usage.",
     options::files_ending("prn")},
    rows,
    [](Options& o, std::string_view word) -> Problem {
      if (!o.stream.empty())
        return "one stream at a time: '" + std::string(word) + "' is one too many";
      o.stream = std::string(word);
      return std::nullopt;
    },
    [](const Options& o) -> Problem {
      if (o.stream.empty())
        return "no stream given";
      if (Problem following = check_following(o))
        return following;
      if (o.follow)
        return std::nullopt;
      if (o.stream == files::standard_stream && o.output.empty())
        return "reading standard input needs -o FILE (or -o - for standard output)";
      std::error_code error;
      if (o.stream != files::standard_stream && o.output != files::standard_stream &&
          std::filesystem::weakly_canonical(o.stream, error) ==
              std::filesystem::weakly_canonical(image_path(o), error)) {
        return "the image would overwrite the stream " + o.stream + ": give -o FILE";
      }
      return std::nullopt;
    },
};

std::filesystem::path image_path(const Options& options) {
  if (!options.output.empty())
    return options.output;
  return std::filesystem::path(options.stream).replace_extension(".png");
}

}  // namespace huetrace::htview
