// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "host/printer/printout.h"

namespace huetrace::printer::testing {

// The stream on short pages, by the head given.
PrintoutResult<Printout> render_fuzz_input(std::span<const std::uint8_t> stream,
                                           PrintHead head = PrintHead::twenty_four_pin);

}  // namespace huetrace::printer::testing
