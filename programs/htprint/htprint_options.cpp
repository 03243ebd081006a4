// SPDX-License-Identifier: MIT
#include "programs/htprint/htprint_options.h"

#include <array>
#include <charconv>
#include <string_view>

#include "host/files/user_file.h"
#include "host/printer/printout.h"
#include "host/sink/sink_name.h"

namespace huetrace::htprint {

namespace {

using options::Problem;

// Decimal, or hex after 0x; 0 to 255.
std::optional<std::uint8_t> byte_value(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > 255) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

Problem take_byte(std::uint8_t& target, std::string_view text) {
  const auto number = byte_value(text);
  if (!number)
    return "takes a number from 0 to 255 (or 0x00 to 0xFF), not '" + std::string(text) + "'";
  target = *number;
  return std::nullopt;
}

Problem take_file(std::optional<std::string>& target, std::string_view text) {
  if (text.empty())
    return "an empty file name";
  target = std::string(text);
  return std::nullopt;
}

// A file, or a sink by its name: a text that starts with a word and a colon is taken as a sink
// name, and one of no known kind is refused rather than written as a file of that name.
Problem take_output(std::optional<std::string>& target, std::string_view text) {
  if (host::starts_with_kind_word(text)) {
    const auto sink = host::parse_sink_name(text);
    if (!sink) {
      if (host::split_sink_name(text))
        return sink.error();
      const std::string name(text);
      return sink.error() + " (a file whose name has a colon is file:" + name + " or ./" + name +
             ")";
    }
  }
  return take_file(target, text);
}

// --wide and --narrow, each once or again, but not both.
Problem take_paper(Options& o, bool wide) {
  if (o.preview_wide && *o.preview_wide != wide)
    return std::string("goes not with --") + (wide ? "narrow" : "wide") +
           ": the preview's paper is one or the other";
  o.preview_wide = wide;
  return std::nullopt;
}

constexpr std::array<options::Option<Options>, 13> rows = {{
    {{"output", 'o', "OUTPUT",
      "where the printer stream goes: a file (replaced), a printer device (/dev/usb/lp0), - for "
      "standard output (the default), or file:PATH (appended), device:PATH, command:CMD (piped "
      "to CMD, such as 'command:lp -o raw -d QUEUE' for a CUPS queue), pdf:FOLDER (rendered by "
      "the virtual printer into a new PDF in FOLDER), pdf+prn:FOLDER (the stream kept beside "
      "it) or socket:HOST[:PORT] (a printer on the network, port 9100 unless given; an IPv6 "
      "address in brackets)",
      options::any_file},
     [](Options& o, std::string_view v) { return take_output(o.output, v); }},
    {{"settings", 0, "CFG",
      "a 42-byte settings file, checked as HT's installer checks it, or - for standard input",
      options::files_ending("cfg")},
     [](Options& o, std::string_view v) { return take_file(o.settings_file, v); }},
    {{"save-settings", 0, "CFG",
      "writes the settings as the dump left them, a valid settings file, or - for standard "
      "output (with -o naming where the stream goes)",
      options::files_ending("cfg")},
     [](Options& o, std::string_view v) { return take_file(o.save_settings_file, v); }},
    {{"preview", 0, "FILE",
      "also renders the stream as htview does: 11-inch pages at 180 dpi, as one PDF (FILE.pdf) "
      "or as PNG (FILE.png), one file, or one per page numbered before the extension (out.png "
      "gives out-1.png, out-2.png, ..., named on standard error; those of an earlier, longer "
      "preview are not removed), 1000 pages at most. Colours a ribbon does not have are told on "
      "standard error",
      options::files_ending("png pdf")},
     [](Options& o, std::string_view v) -> Problem {
       if (v == files::standard_stream)
         return "takes a file name, not standard output (htview -o - renders a stream there)";
       if (!printer::names_printout_form(std::string(v)))
         return "'" + std::string(v) + "': a preview is written as FILE.png or FILE.pdf";
       return take_file(o.preview, v);
     }},
    {{"wide", 0, "",
      "the preview's paper is 13.6 inches printable (by default as the settings' 132-column "
      "printer option says)",
      options::no_completion},
     [](Options& o, std::string_view) { return take_paper(o, true); }},
    {{"narrow", 0, "", "the preview's paper is 8 inches printable", options::no_completion},
     [](Options& o, std::string_view) { return take_paper(o, false); }},
    {{"format", 0, "FORMAT",
      "bin, xb, vcsa, png or ansi, instead of the file's extension (needed for standard input)",
      options::one_of("bin xb vcsa png ansi")},
     [](Options& o, std::string_view v) -> Problem {
       o.screen.format = host::snapshot_format_named(v);
       if (!o.screen.format)
         return "unknown format '" + std::string(v) + "': bin, xb, vcsa, png or ansi";
       return std::nullopt;
     }},
    {{"all-screens", 0, "",
      "every 25-row screen of a text snapshot in turn (every page of a .bin of display "
      "memory), the later ones without the header (else the first screen only)",
      options::no_completion},
     [](Options& o, std::string_view) -> Problem {
       o.all_screens = true;
       return std::nullopt;
     }},
    {{"mode", 0, "N",
      "the video mode as the BIOS reports it, bit 7 allowed (decimal, or hex as 0x..); else "
      "from the snapshot",
      options::no_completion},
     [](Options& o, std::string_view v) -> Problem {
       std::uint8_t mode = 0;
       if (Problem problem = take_byte(mode, v))
         return problem;
       o.screen.mode = mode;
       return std::nullopt;
     }},
    {{"page", 0, "N", "the active display page of a .bin of display memory",
      options::no_completion},
     [](Options& o, std::string_view v) { return take_byte(o.screen.page, v); }},
    {{"dither", 0, "",
      "a picture in 256 colours (mode 13h) keeps its shading, by error diffusion over the 16 PC "
      "colours; else each pixel prints in the nearest of them",
      options::no_completion},
     [](Options& o, std::string_view) -> Problem {
       o.screen.dither = true;
       return std::nullopt;
     }},
    {{"mono", 0, "", "a monochrome text screen (mode 7)", options::no_completion},
     [](Options& o, std::string_view) -> Problem {
       o.screen.mono = true;
       return std::nullopt;
     }},
    {{"columns", 0, "N", "a text screen of 40 or 80 columns", options::one_of("40 80")},
     [](Options& o, std::string_view v) -> Problem {
       if (v != "40" && v != "80")
         return "takes 40 or 80, not '" + std::string(v) + "'";
       o.screen.columns = v == "40" ? 40 : 80;
       return std::nullopt;
     }},
}};

}  // namespace

const options::CommandLine<Options> command_line{
    {"htprint", "[OPTION]... SNAPSHOT",
     "Prints a screen snapshot with HT's dump engine, as HT prints the screen it shows.\n\n"
     "SNAPSHOT is a .bin (text display memory, a SAUCE record allowed), .xb (XBin), .vcsa "
     "(a Linux console dump; /dev/vcsa itself too), .png (a DOS emulator's screenshot) or .ans "
     "(ANSI art, or a terminal's output with its escape sequences; also .asc, .diz and .nfo) "
     "file, or - for standard input (then with --format). Text that is UTF-8 throughout is read "
     "as UTF-8, in code page 437's characters.",
     "Exit status: 0 printed; 1 invalid settings file; 2 bad usage or snapshot; 3 the printer "
     "stream or the saved settings could not be written, or the printer took nothing for 30 "
     "seconds; 4 the stream was printed but the preview could not be made.",
     options::files_ending("bin xb vcsa png ans asc diz nfo")},
    rows,
    [](Options& o, std::string_view word) -> Problem {
      if (word.empty())
        return "an empty file name for the snapshot";
      if (!o.snapshot.empty())
        return "one snapshot at a time: '" + o.snapshot + "' and '" + std::string(word) + "'";
      o.snapshot = std::string(word);
      return std::nullopt;
    },
    [](const Options& o) -> Problem {
      if (o.snapshot.empty())
        return "no snapshot named";
      if (o.preview_wide && !o.preview)
        return "--wide and --narrow choose the preview's paper: they need --preview FILE";
      if (o.settings_file == files::standard_stream && o.snapshot == files::standard_stream)
        return "the snapshot and --settings cannot both be standard input";
      if (o.save_settings_file == files::standard_stream &&
          (!o.output || o.output == files::standard_stream))
        return "the printer stream goes to standard output: --save-settings - needs -o FILE";
      return std::nullopt;
    },
};

}  // namespace huetrace::htprint
