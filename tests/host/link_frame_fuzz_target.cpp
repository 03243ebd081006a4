// The fuzz entry of the link's message decoder. It builds into the test binary, whose test runs
// it on mangled messages, and, with clang, into a libFuzzer program.
#include "tests/host/link_frame_fuzz_target.h"

#include <algorithm>
#include <cstdlib>
#include <variant>

#include "host/link_frame.h"

namespace huetrace::host::link::testing {

bool link_frame_fuzz_input(std::span<const std::uint8_t> bytes) {
  const auto decoded = decode_frame(bytes);
  const auto* message = std::get_if<Decoded>(&decoded);
  if (message == nullptr)
    return true;
  FrameBuffer frame{};
  const std::size_t length = encode_frame(message->message, frame);
  return length == bytes.size() && std::equal(bytes.begin(), bytes.end(), frame.begin());
}

}  // namespace huetrace::host::link::testing

// The test binary holds another fuzz entry; only the fuzzer program has this one.
#ifdef HUETRACE_LINK_FRAME_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!huetrace::host::link::testing::link_frame_fuzz_input({data, size}))
    std::abort();
  return 0;
}
#endif
