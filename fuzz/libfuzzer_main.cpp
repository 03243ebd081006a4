// SPDX-License-Identifier: MIT
#include <cstddef>

#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_one_input({data, size});
  return 0;
}
