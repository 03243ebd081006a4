// The fuzz entry of the printer model: any bytes through the parser and the paper. It builds into
// the test binary, whose robustness test runs it, and, with clang, into a libFuzzer program.
#include "tests/host/printer/printer_stream_fuzz_target.h"

namespace huetrace::printer::testing {

Printout render_fuzz_input(std::span<const std::uint8_t> stream, PrintHead head) {
  PageOptions options;
  options.head = head;
  // The shortest pages, so that many are torn off, lines and images across the cuts.
  options.page_length_inches = 1.0;
  return render_stream(stream, options);
}

}  // namespace huetrace::printer::testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const auto head :
       {huetrace::printer::PrintHead::twenty_four_pin, huetrace::printer::PrintHead::nine_pin}) {
    try {
      huetrace::printer::testing::render_fuzz_input({data, size}, head);
    } catch (const huetrace::printer::TooManyPages&) {
      // A thousand form feeds or so: refused, as it should be.
    }
  }
  return 0;
}
