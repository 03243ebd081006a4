// SPDX-License-Identifier: MIT
// htview --follow: a printer file that grows (HTLPT's, an emulator's, the file: of a resident ht)
// watched, and each printout written as it ends into a folder, as a new file named by the time
// it ended, so that the files sort as the printouts came. It goes on when the file is truncated
// or deleted and made again (an emulator restarted), and never writes a printout twice: how far
// it got is kept in the folder, so a later run carries on there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/printer/printout_splitter.h"

namespace huetrace::htview {

struct FollowSettings {
  std::filesystem::path stream;
  std::filesystem::path folder;
  std::string extension = ".pdf";  // or ".png": the pages of each printout
  printer::SplitterTimes times;
  bool once = false;  // what the file holds now, then stop
  std::chrono::milliseconds poll{100};
};

// What writing one printout came to: the files written, or why none was.
struct Written {
  std::vector<std::filesystem::path> files;
  std::string error;
};
// Writes a printout's bytes as `first_file` says (a PDF, or PNG pages numbered from it).
using WritePrintout =
    std::function<Written(std::span<const std::uint8_t> printout, const std::filesystem::path&)>;

// Follows until SIGINT or SIGTERM (blocked while it runs, then the printout in hand is finished),
// or with `once` until the file's end; each file written named on `said` as a line. Gives 0, or 1
// when a printout could not be written or the file could not be read (told on standard error).
int follow(const FollowSettings& settings, const WritePrintout& write, std::FILE* said);

}  // namespace huetrace::htview
