// SPDX-License-Identifier: MIT
// One fuzz target per parser of outside input. Each defines fuzz_one_input, which feeds the
// bytes to its parser, checks what came back, and says whether the parser accepted them, so a
// replay can show which parser a target really reaches.
#pragma once

#include <cstdint>
#include <span>

bool fuzz_one_input(std::span<const std::uint8_t> bytes);
