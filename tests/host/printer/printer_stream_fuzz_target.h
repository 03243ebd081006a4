#pragma once

#include <cstdint>
#include <span>

#include "host/printer/printout.h"

namespace huetrace::printer::testing {

PrintoutResult<Printout> render_fuzz_input(std::span<const std::uint8_t> stream);

}  // namespace huetrace::printer::testing
