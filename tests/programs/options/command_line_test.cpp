// SPDX-License-Identifier: MIT
// The command-line parser every program uses, and the tables of the programs themselves.
#include "programs/options/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>

#include "programs/ht/ht_options.h"
#include "programs/htcfg/htcfg_options.h"
#include "programs/htkeys/htkeys_options.h"
#include "programs/htprint/htprint_options.h"
#include "programs/htview/htview_options.h"

namespace huetrace::options {
namespace {

// What a command line handed the program, in order, as "name=value" and "operand=word".
struct Taken {
  std::vector<std::string> words;
};

Problem note(Taken& taken, std::string what) {
  taken.words.push_back(std::move(what));
  return std::nullopt;
}

constexpr std::array<Option<Taken>, 3> rows = {{
    {{"value", 'v', "TEXT", "a value", no_completion},
     [](Taken& t, std::string_view v) { return note(t, "value=" + std::string(v)); }},
    {{"flag", 'f', "", "a flag", no_completion},
     [](Taken& t, std::string_view v) { return note(t, "flag=" + std::string(v)); }},
    {{"level", 0, "N", "refuses all but 1", no_completion},
     [](Taken& t, std::string_view v) -> Problem {
       if (v != "1")
         return "takes 1, not '" + std::string(v) + "'";
       return note(t, "level=1");
     }},
}};

const CommandLine<Taken> test_line{
    {"tool", "[OPTION]... [WORD]...", "A tool.", "", no_completion},
    rows,
    [](Taken& t, std::string_view word) { return note(t, "operand=" + std::string(word)); },
};

struct Parsed {
  std::variant<Request, UsageError> result;
  std::vector<std::string> taken;
};

Parsed parse_line(std::vector<std::string> words) {
  words.insert(words.begin(), "tool");
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  Taken taken;
  auto result = parse(test_line, static_cast<int>(words.size()), argv.data(), taken);
  return {std::move(result), std::move(taken.words)};
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words)
    out += (out.empty() ? "" : " ") + word;
  return out;
}

TEST(CommandLine, TakesGnuStyleWords) {
  const struct {
    std::vector<std::string> words;
    std::string taken;
  } cases[] = {
      {{"--value=a", "x"}, "value=a operand=x"},
      {{"--value", "a"}, "value=a"},
      {{"--value="}, "value="},
      {{"-va"}, "value=a"},
      {{"-v", "a"}, "value=a"},
      {{"-fva"}, "flag= value=a"},
      {{"--val=a"}, "value=a"},                             // a unique abbreviation
      {{"x", "--flag", "y"}, "flag= operand=x operand=y"},  // options after operands
      {{"--", "--flag", "-v"}, "operand=--flag operand=-v"},
      {{"-"}, "operand=-"},
      {{"--value", "-", "-v", "--flag"}, "value=- value=--flag"},
      {{"--level=1"}, "level=1"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse_line(c.words);
    ASSERT_TRUE(std::holds_alternative<Request>(parsed.result))
        << joined(c.words) << ": " << std::get<UsageError>(parsed.result).message;
    EXPECT_EQ(std::get<Request>(parsed.result), Request::run) << joined(c.words);
    EXPECT_EQ(joined(parsed.taken), c.taken) << joined(c.words);
  }
}

TEST(CommandLine, NamesWhatIsWrong) {
  const struct {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-z"}, "unknown option '-z'"},
      {{"-fz"}, "unknown option '-z'"},
      {{"--value"}, "option '--value' needs a value (TEXT)"},
      {{"x", "-v"}, "option '-v' needs a value (TEXT)"},
      {{"--flag=1"}, "option '--flag' takes no value"},
      {{"--level", "2"}, "--level: takes 1, not '2'"},
      {{"--le=2"}, "--level: takes 1, not '2'"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse_line(c.words);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed.result)) << joined(c.words);
    EXPECT_EQ(std::get<UsageError>(parsed.result).message, c.message) << joined(c.words);
  }
}

TEST(CommandLine, AmbiguousAbbreviationListsTheCandidates) {
  const Parsed parsed = parse_line({"--v"});
  ASSERT_TRUE(std::holds_alternative<UsageError>(parsed.result));
  EXPECT_EQ(std::get<UsageError>(parsed.result).message,
            "option '--v' is ambiguous: --value, --version");
}

TEST(CommandLine, HelpAndVersionAnswerWhateverElseIsThere) {
  for (const auto& [words, request] : std::vector<std::pair<std::vector<std::string>, Request>>{
           {{"-h"}, Request::help},
           {{"x", "--help", "--bogus"}, Request::help},
           {{"--level=1", "--version"}, Request::version},
       }) {
    const Parsed parsed = parse_line(words);
    ASSERT_TRUE(std::holds_alternative<Request>(parsed.result)) << joined(words);
    EXPECT_EQ(std::get<Request>(parsed.result), request) << joined(words);
  }
}

std::vector<Syntax> every_program() {
  return {syntax_of(ht::command_line), syntax_of(htcfg::command_line),
          syntax_of(htprint::command_line), syntax_of(htview::command_line),
          syntax_of(htkeys::command_line)};
}

// A row whose name another row already has would never be reached.
TEST(ProgramCommandLines, NameEachOptionOnce) {
  for (const Syntax& syntax : every_program()) {
    std::set<std::string_view> long_names;
    std::set<char> short_names;
    for (const OptionText* option : syntax.options) {
      EXPECT_TRUE(long_names.insert(option->long_name).second)
          << syntax.text.name << " --" << option->long_name;
      if (option->short_name) {
        EXPECT_TRUE(short_names.insert(option->short_name).second)
            << syntax.text.name << " -" << option->short_name;
      }
    }
  }
}

TEST(ProgramCommandLines, HelpFitsAnEightyColumnTerminal) {
  for (const Syntax& syntax : every_program()) {
    std::istringstream help(help_text(syntax));
    for (std::string line; std::getline(help, line);)
      EXPECT_LE(line.size(), 79u) << syntax.text.name << ": " << line;
  }
}

}  // namespace
}  // namespace huetrace::options
