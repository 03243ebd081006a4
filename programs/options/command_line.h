// SPDX-License-Identifier: MIT
// Every program's command line in one form: a table of GNU options, each row declared once, from
// which come the parser (getopt_long), the --help text, the check of the manual page and the
// shell completion. A program adds an option by adding a row.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace huetrace::options {

// What a shell offers for an option's value or for an operand.
struct Completion {
  enum class Kind { nothing, files, words };
  Kind kind = Kind::nothing;
  // files: the extensions offered, space-separated (none: every file); words: the words.
  std::string_view list;
};

inline constexpr Completion no_completion{};
inline constexpr Completion any_file{Completion::Kind::files, ""};
constexpr Completion files_ending(std::string_view extensions) {
  return {Completion::Kind::files, extensions};
}
constexpr Completion one_of(std::string_view words) {
  return {Completion::Kind::words, words};
}

// What an option is, for people and shells.
struct OptionText {
  std::string_view long_name;   // without its two dashes
  char short_name = 0;          // 0: none
  std::string_view value_name;  // empty: the option takes no value
  std::string_view help;        // one paragraph; --help wraps it
  Completion completes;
};

// An error in one word, in the words the program's messages use.
using Problem = std::optional<std::string>;

template <class Target>
struct Option : OptionText {
  // Takes the value into the program's options (the empty text for an option without one).
  Problem (*take)(Target& target, std::string_view value);
};

struct ProgramText {
  std::string_view name;   // the command
  std::string_view usage;  // what follows the command on each usage line, '\n' between lines
  // Paragraphs, wrapped in --help; a newline starts a new line.
  std::string_view summary;  // what the program does, shown before the options
  std::string_view notes;    // shown after the options: exit status, examples
  Completion operands;
};

template <class Target>
struct CommandLine {
  ProgramText text;
  std::span<const Option<Target>> options;
  // Takes one word that is not an option, in order; none: the program takes no operands.
  Problem (*take_operand)(Target& target, std::string_view word) = nullptr;
  // Checks the whole once every word is taken (what is missing, what goes not together).
  Problem (*check)(const Target& target) = nullptr;
};

// -h/--help and --version, which every program answers.
std::span<const OptionText> standard_options();

enum class Request { run, help, version };
struct UsageError {
  std::string message;
};

// A program's rows as the parts that do not depend on its options record.
struct Syntax {
  ProgramText text;
  std::vector<const OptionText*> options;  // the program's own, then the standard ones
  bool takes_operands = false;
};

template <class Target>
Syntax syntax_of(const CommandLine<Target>& line) {
  Syntax syntax{line.text, {}, line.take_operand != nullptr};
  for (const Option<Target>& option : line.options)
    syntax.options.push_back(&option);
  for (const OptionText& option : standard_options())
    syntax.options.push_back(&option);
  return syntax;
}

// Called with the index of the option in Syntax::options (or none for an operand) and the value.
using WordTaker = std::function<Problem(std::optional<std::size_t> option, std::string_view value)>;

// getopt_long over argv (whose order it may change): `--name=value`, `--name value`, `-xVALUE`,
// `-x VALUE`, grouped short options, unique abbreviations of long names, `--` ending the options.
std::variant<Request, UsageError> parse_words(const Syntax& syntax, int argc, char** argv,
                                              const WordTaker& take);

template <class Target>
std::variant<Request, UsageError> parse(const CommandLine<Target>& line, int argc, char** argv,
                                        Target& target) {
  auto parsed =
      parse_words(syntax_of(line), argc, argv,
                  [&](std::optional<std::size_t> option, std::string_view value) -> Problem {
                    if (!option) {
                      if (!line.take_operand)
                        return "takes no arguments: '" + std::string(value) + "'";
                      return line.take_operand(target, value);
                    }
                    return line.options[*option].take(target, value);
                  });
  const auto* request = std::get_if<Request>(&parsed);
  if (request && *request == Request::run && line.check) {
    if (Problem problem = line.check(target))
      return UsageError{std::move(*problem)};
  }
  return parsed;
}

std::string help_text(const Syntax& syntax);
// "NAME (Huetrace) VERSION", and the checkout it was built from where there was one.
std::string version_text(std::string_view program);
// "NAME: MESSAGE" and a pointer to --help, on standard error.
void report_usage_error(std::string_view program, const UsageError& error);
// The text on standard output, flushed: whether it got there. When it did not (a full disk, a
// closed standard output), "NAME: write error: REASON" is on standard error.
bool write_answer(std::string_view program, const std::string& text);

// The usual start of main(): an exit status when the command line is answered already (0 for
// --help and --version, `usage_status` after a usage error or when the answer cannot be
// written); none when the program is to run.
template <class Target>
std::optional<int> read_command_line(const CommandLine<Target>& line, int argc, char** argv,
                                     Target& target, int usage_status) {
  const auto parsed = parse(line, argc, argv, target);
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    report_usage_error(line.text.name, *error);
    return usage_status;
  }
  std::string answer;
  switch (std::get<Request>(parsed)) {
    case Request::help:
      answer = help_text(syntax_of(line));
      break;
    case Request::version:
      answer = version_text(line.text.name);
      break;
    case Request::run:
      return std::nullopt;
  }
  return write_answer(line.text.name, answer) ? 0 : usage_status;
}

}  // namespace huetrace::options
