// SPDX-License-Identifier: MIT
#include "programs/htkeys/htkeys_options.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace huetrace::htkeys {

namespace {

using options::Problem;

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

constexpr std::array<options::Option<Options>, 2> rows = {{
    {{"hotkey", 0, "", "the resident copy's activation key, pressed and released twice",
      options::no_completion},
     [](Options& o, std::string_view) -> Problem {
       o.hot_key = true;
       return std::nullopt;
     }},
    {{"spacing", 0, "MS", "milliseconds between two bytes, 0 to 10000 (default 55)",
      options::no_completion},
     [](Options& o, std::string_view v) -> Problem {
       const auto spacing = number_of<std::uint16_t>(v, 10, host::link::longest_key_spacing_ms);
       if (!spacing)
         return "takes milliseconds from 0 to 10000, not '" + std::string(v) + "'";
       o.spacing_ms = *spacing;
       return std::nullopt;
     }},
}};

}  // namespace

const options::CommandLine<Options> command_line{
    {"htkeys", "[--spacing MS] BYTE...\n[--spacing MS] --hotkey",
     "Sends scan-code bytes to the resident HT's keyboard, one keyboard interrupt each, a timer "
     "tick (55 ms) apart unless --spacing says otherwise, and returns once the last one is in. A "
     "BYTE is a scan code in hex, as 1d or 0x1d (the make code; add 80 for the release).",
     "Example: htkeys 1d 9d 1d 9d presses Ctrl twice.\n"
     "Exit status: 0 pressed; 1 no HT is resident, or it did not take the bytes; 2 bad usage.",
     options::no_completion},
    rows,
    [](Options& o, std::string_view word) -> Problem {
      const auto byte = number_of<std::uint8_t>(word, 16, 0xFF);
      if (!byte)
        return "'" + std::string(word) + "' is no scan code (a hex byte such as 1d)";
      if (o.keys.count == host::link::max_key_bytes)
        return "at most " + std::to_string(host::link::max_key_bytes) + " bytes at a time";
      o.keys.bytes[o.keys.count++] = *byte;
      return std::nullopt;
    },
    [](const Options& o) -> Problem {
      if (o.hot_key == (o.keys.count > 0))
        return o.hot_key ? "--hotkey or bytes, not both" : "no bytes to send";
      return std::nullopt;
    },
};

}  // namespace huetrace::htkeys
