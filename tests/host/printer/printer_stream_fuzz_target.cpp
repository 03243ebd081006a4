// SPDX-License-Identifier: MIT
// The fuzz entry of the printer model: any bytes through the parser and the paper. It builds into
// the test binary, whose robustness test runs it, and, with clang, into a libFuzzer program.
#include "tests/host/printer/printer_stream_fuzz_target.h"

#include <cstdlib>

namespace huetrace::printer::testing {

PrintoutResult<Printout> render_fuzz_input(std::span<const std::uint8_t> stream, PrintHead head) {
  PageOptions options;
  options.head = head;
  // The shortest pages, so that many are torn off, lines and images across the cuts.
  options.page_length_inches = 1.0;
  return render_stream(stream, options);
}

}  // namespace huetrace::printer::testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A thousand form feeds or so are refused, as they should be: any other error is a fault.
  for (const auto head :
       {huetrace::printer::PrintHead::twenty_four_pin, huetrace::printer::PrintHead::nine_pin}) {
    const auto printout = huetrace::printer::testing::render_fuzz_input({data, size}, head);
    if (!printout && printout.error().kind != huetrace::printer::PrintoutErrorKind::too_many_pages)
      std::abort();
  }
  return 0;
}
