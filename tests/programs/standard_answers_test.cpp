// SPDX-License-Identifier: MIT
// --help and --version as every program answers them: on standard output with status 0, or, when
// standard output cannot take the answer, a write error and a failure status.
#include <gtest/gtest.h>

#include <string>

#include "tests/programs/program_run.h"

namespace huetrace::testing {
namespace {

struct Program {
  std::string name;
  std::string path;
};

const Program every_program[] = {
    {"ht", HUETRACE_HT_PATH},         {"htcfg", HUETRACE_HTCFG_PATH},
    {"htkeys", HUETRACE_HTKEYS_PATH}, {"htprint", HUETRACE_HTPRINT_PATH},
    {"htview", HUETRACE_HTVIEW_PATH},
};

TEST(StandardAnswers, AnAnswerThatCannotBeWrittenIsAWriteError) {
  const TestFolder folder;
  for (const Program& program : every_program) {
    for (const std::string word : {"--help", "--version"}) {
      SCOPED_TRACE(program.name + " " + word);
      const ProgramOutcome written = run_program(program.path, {word}, folder);
      EXPECT_EQ(written.status, 0);
      EXPECT_FALSE(written.out.empty());
      EXPECT_EQ(written.err, "");

      const ProgramOutcome full = run_program(program.path, {word}, folder, "/dev/full");
      EXPECT_NE(full.status, 0);
      EXPECT_EQ(full.err, program.name + ": write error: No space left on device\n");
    }
  }
}

}  // namespace
}  // namespace huetrace::testing
