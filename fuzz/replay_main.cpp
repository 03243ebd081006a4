// SPDX-License-Identifier: MIT
// Runs a fuzz target over files without libFuzzer (any compiler):
//   NAME_replay [--accept FILE...] [--reject FILE...]
// fails unless the target's parser accepts every file after --accept and refuses every file
// after --reject, which shows that the target reaches the parser it is named for.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_target.h"

int main(int argc, char** argv) {
  bool expect_accepted = true;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--accept") == 0 || std::strcmp(argv[i], "--reject") == 0) {
      expect_accepted = std::strcmp(argv[i], "--accept") == 0;
      continue;
    }
    std::ifstream file(argv[i], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
      return 2;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    if (fuzz_one_input(bytes) != expect_accepted) {
      std::fprintf(stderr, "%s: %s, expected %s\n", argv[i],
                   expect_accepted ? "refused" : "accepted",
                   expect_accepted ? "accepted" : "refused");
      status = 1;
    }
  }
  return status;
}
