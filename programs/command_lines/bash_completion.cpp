// SPDX-License-Identifier: MIT
#include "programs/command_lines/bash_completion.h"

#include <string_view>

namespace huetrace::command_lines {

namespace {

// Files offered for a completion: folders to go into and the files with one of the extensions
// (in either case), or every file when there are none.
constexpr std::string_view files_function = R"(_huetrace_files() {
  local extensions=$1 current=$2 extension
  compopt -o filenames 2>/dev/null
  if [[ -z $extensions ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$current")
    return
  fi
  mapfile -t COMPREPLY < <(compgen -d -- "$current")
  for extension in $extensions; do
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -X "!*.$extension" -- "$current")
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -X "!*.${extension^^}" -- "$current")
  done
}
)";

// What a completion offers, as the script's function takes it: "files:EXTENSIONS", "words:WORDS"
// or "none:".
std::string offered(const options::Completion& completion) {
  switch (completion.kind) {
    case options::Completion::Kind::files:
      return "files:" + std::string(completion.list);
    case options::Completion::Kind::words:
      return "words:" + std::string(completion.list);
    case options::Completion::Kind::nothing:
      break;
  }
  return "none:";
}

// The word as one bash word in single quotes.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::string bash_completion(const options::Syntax& syntax) {
  const std::string name(syntax.text.name);
  const std::string function = "_huetrace_" + name;
  std::string options_list;
  std::string values;
  for (const options::OptionText* option : syntax.options) {
    const std::string long_spelling = "--" + std::string(option->long_name);
    options_list += (options_list.empty() ? "" : " ") + long_spelling;
    if (option->value_name.empty())
      continue;
    const std::string value = quoted(offered(option->completes));
    values += "    [" + long_spelling + "]=" + value + "\n";
    if (option->short_name)
      values += "    [-" + std::string(1, option->short_name) + "]=" + value + "\n";
  }
  const std::string operands =
      syntax.takes_operands ? quoted(offered(syntax.text.operands)) : quoted("none:");

  std::string script = "# bash completion for " + name + ", made from its option table\n";
  script += files_function;
  script += "\n" + function + "() {\n";
  script += "  local -A values=(\n" + values + "  )\n";
  script += "  local options=" + quoted(options_list) + " operands=" + operands + R"(
  local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
  local option="" prefix="" word
  COMPREPLY=()
  # An option's value: after the option, or after --name= (which bash may split at the '=').
  # Every lookup has a default, so the completion also works in a shell with set -u.
  if [[ $current == "=" && -n ${values[$previous]-} ]]; then
    option=$previous current=""
  elif [[ $previous == "=" && $COMP_CWORD -ge 2 && -n ${values[${COMP_WORDS[COMP_CWORD-2]}]-} ]]; then
    option=${COMP_WORDS[COMP_CWORD-2]}
  elif [[ $current == --*=* ]]; then
    option=${current%%=*} prefix="${current%%=*}=" current=${current#*=}
  elif [[ -n ${values[$previous]-} ]]; then
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
      [[ $word == -- ]] && break
    done
    [[ $word != -- ]] && option=$previous
  fi
  local what=$operands
  if [[ -n $option ]]; then
    what=${values[$option]-none:}
  elif [[ $current == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$current")
    return
  fi
  case ${what%%:*} in
    files) _huetrace_files "${what#*:}" "$current" ;;
    words) mapfile -t COMPREPLY < <(compgen -W "${what#*:}" -- "$current") ;;
  esac
  [[ -n $prefix ]] && COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
  return 0
}
)";
  script += "complete -F " + function + " " + name + "\n";
  return script;
}

}  // namespace huetrace::command_lines
