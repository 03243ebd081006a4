// SPDX-License-Identifier: MIT
#include "programs/ht/ht_options.h"

#include <array>

namespace huetrace::ht {

namespace {

using options::Problem;

Problem ask(Options& o, Action action) {
  if (o.action != Action::install && o.action != action)
    return std::string("--status and --stop go not together");
  o.action = action;
  return std::nullopt;
}

constexpr std::array<options::Option<Options>, 2> rows = {{
    {{"status", 0, "",
      "tells whether HT is resident and, if it is, its process, the screen it prints, the "
      "keyboard it watches, the printer on each port and the outcome of its last dump",
      options::no_completion},
     [](Options& o, std::string_view) { return ask(o, Action::status); }},
    {{"stop", 0, "", "ends the resident HT and waits until it has ended", options::no_completion},
     [](Options& o, std::string_view) { return ask(o, Action::stop); }},
}};

}  // namespace

const options::CommandLine<Options> command_line{
    {"ht", "[OPTION]... [CFGFILE]\n--status\n--stop",
     "Installs HT, the resident screen printer: press the activation key twice and the screen "
     "prints. With CFGFILE, a 42-byte settings file (- for standard input), HT starts with its "
     "settings or, when HT is resident already, hands them to the resident copy. A word that "
     "begins with -- is an option, never a file name (-- before a name that begins with - takes "
     "it as one).",
     "Exit status: 0 installed (--status, --stop: HT was resident); 1 HT is resident already, or "
     "the settings file is invalid (--status, --stop: no HT is resident); 2 DOS not recognised "
     "(as the installer says); 3 the host could not run it, or bad usage.",
     options::files_ending("cfg")},
    rows,
    [](Options& o, std::string_view word) -> Problem {
      o.words.emplace_back(word);
      return std::nullopt;
    },
    [](const Options& o) -> Problem {
      if (o.action != Action::install && !o.words.empty())
        return "--status and --stop take no settings file, not '" + o.words.front() + "'";
      return std::nullopt;
    },
};

}  // namespace huetrace::ht
