#pragma once

#include <cstdint>
#include <span>

namespace huetrace::host::link::testing {

// Decodes the bytes as a link message; a message that decodes must encode to the same bytes.
// False when it does not.
bool link_frame_fuzz_input(std::span<const std::uint8_t> bytes);

}  // namespace huetrace::host::link::testing
