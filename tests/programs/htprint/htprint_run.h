// SPDX-License-Identifier: MIT
// htprint as a user runs it, and the settings files it reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/common/settings/settings_block.h"
#include "tests/programs/program_run.h"

namespace huetrace::testing {

// A settings file as a save writes it, checksum included.
inline std::vector<std::uint8_t> settings_file(SettingsBlock block) {
  block.checksum = settings_checksum(block);
  const SettingsBytes bytes = settings_bytes(block);
  return {bytes.begin(), bytes.end()};
}

// `terminal`: standard output is a terminal (a pty's slave side) rather than a file; `input`: the
// file standard input reads.
inline ProgramOutcome run_htprint(std::vector<std::string> args, const TestFolder& folder,
                                  const std::string& terminal = "",
                                  const std::string& input = "/dev/null") {
  return run_program(HUETRACE_HTPRINT_PATH, std::move(args), folder, terminal, input);
}

}  // namespace huetrace::testing
