// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstdlib>
#include <variant>

#include "fuzz/fuzz_target.h"
#include "host/link/link_frame.h"

// The resident link's messages: what decodes must encode to the same bytes.
bool fuzz_one_input(std::span<const std::uint8_t> bytes) {
  using namespace huetrace::host::link;
  const auto decoded = decode_frame(bytes);
  const auto* message = std::get_if<Decoded>(&decoded);
  if (message == nullptr)
    return false;
  FrameBuffer frame{};
  const std::size_t length = encode_frame(message->message, frame);
  if (length != bytes.size() || !std::equal(bytes.begin(), bytes.end(), frame.begin()))
    std::abort();
  return true;
}
