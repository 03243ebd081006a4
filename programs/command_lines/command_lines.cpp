// SPDX-License-Identifier: MIT
// What is made from every program's option table at build time:
//   command_lines options PROGRAM   each spelling of each option, one a line (the manual page's
//   check) command_lines bash PROGRAM      the program's bash completion
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "programs/command_lines/bash_completion.h"
#include "programs/ht/ht_options.h"
#include "programs/htcfg/htcfg_options.h"
#include "programs/htkeys/htkeys_options.h"
#include "programs/htprint/htprint_options.h"
#include "programs/htview/htview_options.h"

namespace {

using namespace huetrace;

std::vector<options::Syntax> every_program() {
  return {options::syntax_of(ht::command_line), options::syntax_of(htcfg::command_line),
          options::syntax_of(htprint::command_line), options::syntax_of(htview::command_line),
          options::syntax_of(htkeys::command_line)};
}

std::string spellings(const options::Syntax& syntax) {
  std::string lines;
  for (const options::OptionText* option : syntax.options) {
    lines += "--" + std::string(option->long_name) + "\n";
    if (option->short_name)
      lines += std::string{'-', option->short_name, '\n'};
  }
  return lines;
}

int usage() {
  std::fputs("usage: command_lines options|bash PROGRAM\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3)
    return usage();
  const std::string_view what = argv[1];
  for (const options::Syntax& syntax : every_program()) {
    if (syntax.text.name != argv[2])
      continue;
    if (what == "options")
      std::fputs(spellings(syntax).c_str(), stdout);
    else if (what == "bash")
      std::fputs(command_lines::bash_completion(syntax).c_str(), stdout);
    else
      return usage();
    return 0;
  }
  std::fprintf(stderr, "command_lines: no program named '%s'\n", argv[2]);
  return 2;
}
