// htkeys: sends scan-code bytes to the resident HT's keyboard controller, one interrupt each, so
// that a desktop shortcut or a script can ask for a dump.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/settings/resident_service.h"
#include "host/link/link_client.h"
#include "host/link/link_folder.h"
#include "resident/core/hot_key.h"

namespace {

using namespace huetrace;
using namespace host;

constexpr const char* usage =
    "usage: htkeys [--spacing MS] BYTE...\n"
    "       htkeys [--spacing MS] --hotkey\n"
    "Sends scan-code bytes to the resident HT's keyboard, one keyboard interrupt each, a timer\n"
    "tick (55 ms) apart unless --spacing says otherwise.\n"
    "\n"
    "  BYTE          a scan code in hex, as 1d or 0x1d (make code; add 80 for the release)\n"
    "  --hotkey      the resident copy's activation key, pressed and released twice\n"
    "  --spacing MS  milliseconds between two bytes, 0 to 10000\n"
    "  -h, --help    shows this\n"
    "\n"
    "Example: htkeys 1d 9d 1d 9d presses Ctrl twice.\n"
    "Exit status: 0 sent; 1 no HT is resident, or it did not take the bytes; 2 bad usage.\n";

constexpr std::uint16_t tick_ms = 55;
constexpr std::uint16_t longest_spacing_ms = 10000;

struct Options {
  bool help = false;
  bool hot_key = false;
  std::uint16_t spacing_ms = tick_ms;
  link::KeyBytes keys;
};

template <class Number>
std::optional<Number> number_of(std::string_view text, int base, unsigned limit) {
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X")))
    text.remove_prefix(2);
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > limit)
    return std::nullopt;
  return static_cast<Number>(value);
}

std::variant<Options, std::string> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--hotkey") {
      options.hot_key = true;
    } else if (arg == "--spacing") {
      const auto spacing =
          i + 1 < argc ? number_of<std::uint16_t>(argv[++i], 10, longest_spacing_ms) : std::nullopt;
      if (!spacing)
        return "--spacing takes milliseconds from 0 to 10000";
      options.spacing_ms = *spacing;
    } else if (const auto byte = number_of<std::uint8_t>(arg, 16, 0xFF)) {
      if (options.keys.count == link::max_key_bytes)
        return "at most " + std::to_string(link::max_key_bytes) + " bytes at a time";
      options.keys.bytes[options.keys.count++] = *byte;
    } else {
      return "'" + std::string(arg) + "' is no scan code (a hex byte such as 1d) nor an option";
    }
  }
  if (options.help)
    return options;
  if (options.hot_key == (options.keys.count > 0))
    return options.hot_key ? "--hotkey or bytes, not both" : "no bytes to send";
  return options;
}

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "htkeys: %s\n", message.c_str());
  return status;
}

std::string nobody_resident(const LinkClient& client) {
  return client.problem().empty() ? "no HT is resident (run ht first)" : client.problem();
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = parse(argc, argv);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "htkeys: %s\n%s", error->c_str(), usage);
    return 2;
  }
  Options& options = std::get<Options>(parsed);
  if (options.help) {
    std::fputs(usage, stdout);
    return 0;
  }
  const auto paths = user_link_paths();
  if (const auto* error = std::get_if<std::string>(&paths))
    return fail(*error, 1);
  LinkClient client(std::get<LinkPaths>(paths).socket);

  if (options.hot_key) {
    const auto identified = client.call(link::ServiceCall{service_function::identify, {}});
    if (!identified || identified->ax != current_reply)
      return fail(
          identified ? "the resident program is not this version of HT" : nobody_resident(client),
          1);
    const auto settings = client.call(link::ServiceCall{service_function::get_settings, {}});
    if (!settings)
      return fail(nobody_resident(client), 1);
    // A key without an entry of its own is Ctrl, as HT takes it.
    const std::uint8_t hot_key = settings_from_bytes(settings->block).hot_key;
    const std::uint8_t make =
        hot_key_entries[hot_key < hot_key_entries.size() ? hot_key : ctrl_hot_key].scan_code;
    const auto release = static_cast<std::uint8_t>(make ^ release_bit);
    options.keys.bytes = {make, release, make, release};
    options.keys.count = 4;
  }
  options.keys.spacing_ms = options.spacing_ms;
  const auto status = client.send_keys(options.keys);
  if (!status)
    return fail(nobody_resident(client), 1);
  if (*status == link::KeyStatus::busy)
    return fail("the resident HT's keyboard is still busy with earlier bytes; try again", 1);
  return 0;
}
