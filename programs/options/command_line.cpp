// SPDX-License-Identifier: MIT
#include "programs/options/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "programs/options/build_version.h"

namespace huetrace::options {

namespace {

constexpr std::array<OptionText, 2> standard_rows = {{
    {"help", 'h', "", "shows this help and exits", no_completion},
    {"version", 0, "", "shows the version and exits", no_completion},
}};
constexpr std::size_t help_row = 0;
constexpr std::size_t version_row = 1;

// getopt_long gives a long option's row as this plus its index, above every character.
constexpr int first_long_code = 256;

constexpr std::size_t help_width = 79;
constexpr std::size_t widest_option_column = 30;

std::string long_spelling(const OptionText& option) {
  return "--" + std::string(option.long_name);
}

// How the user wrote it: `-o` or `--output`.
std::string spelling(const OptionText& option, bool as_long) {
  return as_long || option.short_name == 0 ? long_spelling(option)
                                           : std::string{'-', option.short_name};
}

std::optional<std::size_t> row_of_short(const Syntax& syntax, int character) {
  for (std::size_t row = 0; row < syntax.options.size(); ++row) {
    if (syntax.options[row]->short_name == character)
      return row;
  }
  return std::nullopt;
}

// The long names that `word` (--abbreviation, perhaps with =value) begins.
std::vector<std::string> long_names_begun_by(const Syntax& syntax, std::string_view word) {
  word.remove_prefix(2);
  word = word.substr(0, word.find('='));
  std::vector<std::string> names;
  for (const OptionText* option : syntax.options) {
    if (option->long_name.starts_with(word))
      names.push_back(long_spelling(*option));
  }
  return names;
}

UsageError unknown_option(const Syntax& syntax, int optopt_value, std::string_view word) {
  if (optopt_value >= first_long_code) {
    const OptionText& option = *syntax.options[optopt_value - first_long_code];
    return {"option '" + long_spelling(option) + "' takes no value"};
  }
  if (optopt_value != 0)
    return {"unknown option '-" + std::string(1, static_cast<char>(optopt_value)) + "'"};
  if (word.starts_with("--")) {
    const auto names = long_names_begun_by(syntax, word);
    if (names.size() > 1) {
      std::string list;
      for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
      return {"option '" + std::string(word.substr(0, word.find('='))) + "' is ambiguous: " + list};
    }
  }
  return {"unknown option '" + std::string(word.substr(0, word.find('='))) + "'"};
}

// The words of `text` in lines of at most `help_width` characters, each after `indent` spaces but
// the first, which goes on from `first_column`; a newline in the text starts a new line.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t first_column) {
  std::string out;
  std::size_t column = first_column;
  bool line_empty = true;
  while (!text.empty()) {
    if (text.front() == '\n') {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      line_empty = true;
      text.remove_prefix(1);
      continue;
    }
    if (text.front() == ' ') {
      text.remove_prefix(1);
      continue;
    }
    const std::size_t end = std::min(text.find_first_of(" \n"), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    if (!line_empty && column + 1 + word.size() > help_width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_empty = false;
  }
  return out;
}

std::string option_column(const OptionText& option) {
  std::string column = option.short_name ? std::string("  -") + option.short_name + ", " : "      ";
  column += long_spelling(option);
  if (!option.value_name.empty())
    column += "=" + std::string(option.value_name);
  return column;
}

}  // namespace

std::span<const OptionText> standard_options() {
  return standard_rows;
}

std::variant<Request, UsageError> parse_words(const Syntax& syntax, int argc, char** argv,
                                              const WordTaker& take) {
  // A leading ':' tells a missing value apart from an unknown option.
  std::string short_options = ":";
  std::vector<option> long_options;
  for (std::size_t row = 0; row < syntax.options.size(); ++row) {
    const OptionText& text = *syntax.options[row];
    const bool has_value = !text.value_name.empty();
    long_options.push_back({text.long_name.data(), has_value ? required_argument : no_argument,
                            nullptr, first_long_code + static_cast<int>(row)});
    if (text.short_name) {
      short_options += text.short_name;
      if (has_value)
        short_options += ':';
    }
  }
  long_options.push_back({});

  optind = 0;  // glibc starts afresh, so a process may parse more than one command line
  opterr = 0;  // the messages are ours
  for (;;) {
    const int code = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr);
    if (code == -1)
      break;
    const bool as_long = code >= first_long_code;
    const std::string_view word = optind > 0 && optind <= argc ? argv[optind - 1] : "";
    if (code == '?')
      return unknown_option(syntax, optopt, word);
    if (code == ':') {
      const auto row = optopt >= first_long_code
                           ? std::optional<std::size_t>(optopt - first_long_code)
                           : row_of_short(syntax, optopt);
      const OptionText& option = *syntax.options[*row];
      return UsageError{"option '" + spelling(option, optopt >= first_long_code) +
                        "' needs a value (" + std::string(option.value_name) + ")"};
    }
    const std::size_t row = as_long ? code - first_long_code : *row_of_short(syntax, code);
    const std::size_t own_rows = syntax.options.size() - standard_rows.size();
    if (row == own_rows + help_row)
      return Request::help;
    if (row == own_rows + version_row)
      return Request::version;
    const OptionText& option = *syntax.options[row];
    if (Problem problem = take(row, optarg ? optarg : ""))
      return UsageError{spelling(option, as_long) + ": " + *problem};
  }
  for (int operand = optind; operand < argc; ++operand) {
    if (Problem problem = take(std::nullopt, argv[operand]))
      return UsageError{*problem};
  }
  return Request::run;
}

std::string help_text(const Syntax& syntax) {
  std::string help;
  std::string_view usage = syntax.text.usage;
  for (bool first = true; first || !usage.empty(); first = false) {
    const std::size_t end = std::min(usage.find('\n'), usage.size());
    help += std::string(first ? "usage: " : "   or: ") + std::string(syntax.text.name) + " " +
            std::string(usage.substr(0, end)) + "\n";
    usage.remove_prefix(std::min(end + 1, usage.size()));
  }
  help += wrapped(syntax.text.summary, 0, 0) + "\n\n";

  std::size_t column = 0;
  for (const OptionText* option : syntax.options)
    column = std::max(column, option_column(*option).size());
  column = std::min(column, widest_option_column) + 2;
  for (const OptionText* option : syntax.options) {
    std::string line = option_column(*option);
    if (line.size() + 2 > column)
      line += "\n" + std::string(column, ' ');
    else
      line.resize(column, ' ');
    help += line + wrapped(option->help, column, column) + "\n";
  }
  if (!syntax.text.notes.empty())
    help += "\n" + wrapped(syntax.text.notes, 0, 0) + "\n";
  return help;
}

std::string version_text(std::string_view program) {
  std::string text = std::string(program) + " (Huetrace) " + project_version;
  if (*checkout_description)
    text += " (git " + std::string(checkout_description) + ")";
  return text + "\n";
}

void report_usage_error(std::string_view program, const UsageError& error) {
  const std::string name(program);
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", name.c_str(),
               error.message.c_str(), name.c_str());
}

bool write_answer(std::string_view program, const std::string& text) {
  if (std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0 && !std::ferror(stdout))
    return true;
  const int reason = errno;
  std::fprintf(stderr, "%s: write error: %s\n", std::string(program).c_str(),
               std::strerror(reason));
  return false;
}

}  // namespace huetrace::options
