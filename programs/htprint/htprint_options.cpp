#include "programs/htprint/htprint_options.h"

#include <charconv>
#include <string_view>

namespace huetrace::htprint {

const char* const help_text =
    "usage: htprint [options] SNAPSHOT\n"
    "Prints a screen snapshot with HT's dump engine, as HT prints the screen it shows.\n"
    "\n"
    "SNAPSHOT is a .bin (text display memory, a SAUCE record allowed), .xb (XBin), .vcsa\n"
    "(a Linux console dump; /dev/vcsa itself too), .png (a DOS emulator's screenshot) or\n"
    ".ans (ANSI art, or a terminal's output with its escape sequences) file, or - for\n"
    "standard input (then with --format).\n"
    "\n"
    "  -o OUTPUT            where the printer stream goes: a file (replaced), a printer\n"
    "                       device (/dev/usb/lp0), - for standard output (the default), or\n"
    "                       file:PATH (appended), device:PATH, command:CMD (piped to CMD)\n"
    "  --settings CFG       a 42-byte settings file, checked as HT's installer checks it\n"
    "  --save-settings CFG  writes the settings as the dump left them, a valid settings file\n"
    "  --preview PNG        also renders the stream as htview does: 11-inch pages at 180 dpi,\n"
    "                       one PNG, or one per page numbered before the extension (out.png\n"
    "                       gives out-1.png, out-2.png, ...)\n"
    "  --wide, --narrow     the preview's paper: 13.6 or 8 inches printable (by default as\n"
    "                       the settings' 132-column printer option says)\n"
    "  --format FORMAT      bin, xb, vcsa, png or ansi, instead of the file's extension\n"
    "  --all-screens        every 25-row screen of ANSI art in turn, the later ones without\n"
    "                       the header (else the first screen only)\n"
    "  --mode N             the video mode as the BIOS reports it, bit 7 allowed (decimal, or\n"
    "                       hex as 0x..); else from the snapshot\n"
    "  --page N             the active display page of a text snapshot\n"
    "  --mono               a monochrome text screen (mode 7)\n"
    "  --columns 40         a 40-column text screen\n"
    "  -h, --help           shows this\n"
    "\n"
    "Exit status: 0 printed; 1 invalid settings file; 2 bad usage or snapshot; 3 the printer\n"
    "stream or the saved settings could not be written, or the printer took nothing for 30\n"
    "seconds; 4 the stream was printed but the preview could not be made.\n";

namespace {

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

}  // namespace

std::variant<Options, UsageError> parse_options(int argc, const char* const* argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc)
        return std::nullopt;
      return std::string_view(argv[++i]);
    };
    const auto needs_value = [&] { return UsageError{std::string(arg) + " needs a value"}; };
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--mono") {
      options.screen.mono = true;
    } else if (arg == "--all-screens") {
      options.all_screens = true;
    } else if (arg == "--wide" || arg == "--narrow") {
      options.preview_wide = arg == "--wide";
    } else if (arg == "-o" || arg == "--settings" || arg == "--save-settings" ||
               arg == "--preview") {
      const auto text = value();
      if (!text)
        return needs_value();
      auto& target = arg == "-o"                ? options.output
                     : arg == "--settings"      ? options.settings_file
                     : arg == "--save-settings" ? options.save_settings_file
                                                : options.preview;
      target = std::string(*text);
    } else if (arg == "--format") {
      const auto text = value();
      if (!text)
        return needs_value();
      options.screen.format = host::snapshot_format_named(*text);
      if (!options.screen.format) {
        return UsageError{"unknown format '" + std::string(*text) +
                          "': bin, xb, vcsa, png or ansi"};
      }
    } else if (arg == "--mode" || arg == "--page" || arg == "--columns") {
      const auto text = value();
      if (!text)
        return needs_value();
      const auto number = byte_value(*text);
      if (!number) {
        return UsageError{std::string(arg) +
                          " takes a number from 0 to 255 (or 0x00 to 0xFF), not '" +
                          std::string(*text) + "'"};
      }
      if (arg == "--mode")
        options.screen.mode = *number;
      if (arg == "--page")
        options.screen.page = *number;
      if (arg == "--columns") {
        if (*number != 40 && *number != 80)
          return UsageError{"--columns takes 40 or 80"};
        options.screen.columns = *number;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError{"unknown option " + std::string(arg)};
    } else if (!options.snapshot.empty()) {
      return UsageError{"one snapshot at a time: '" + options.snapshot + "' and '" +
                        std::string(arg) + "'"};
    } else {
      options.snapshot = std::string(arg);
    }
  }
  if (options.snapshot.empty() && !options.help)
    return UsageError{"no snapshot named"};
  if (options.preview_wide && !options.preview)
    return UsageError{"--wide and --narrow choose the preview's paper: they need --preview PNG"};
  return options;
}

}  // namespace huetrace::htprint
