// SPDX-License-Identifier: MIT
// Counts the heap allocations this thread makes while a count is open, for tests of code that
// must allocate nothing where it runs often (the resident machine's ticks and dumps). The test
// binary's operator new counts them; it allocates as the library's would.
#pragma once

#include <cstddef>

namespace huetrace::testing {

class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  std::size_t allocations() const;

 private:
  std::size_t at_start_;
};

}  // namespace huetrace::testing
