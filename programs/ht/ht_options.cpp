#include "programs/ht/ht_options.h"

#include <span>

namespace huetrace::ht {

const options::CommandLine<Options> command_line{
    {"ht", "[OPTION]... [CFGFILE]",
     "Installs HT, the resident screen printer: press the activation key twice and the screen "
     "prints. With CFGFILE, a 42-byte settings file (- for standard input), HT starts with its "
     "settings or, when HT is resident already, hands them to the resident copy. A word that "
     "begins with -- is an option, never a file name (-- before a name that begins with - takes "
     "it as one).",
     "Exit status: 0 installed; 1 HT is resident already, or the settings file is invalid; 2 DOS "
     "not recognised (as the installer says); 3 the host could not run it, or bad usage.",
     options::files_ending("cfg")},
    std::span<const options::Option<Options>>(),
    [](Options& o, std::string_view word) -> options::Problem {
      o.words.emplace_back(word);
      return std::nullopt;
    },
};

}  // namespace huetrace::ht
