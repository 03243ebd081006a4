// SPDX-License-Identifier: MIT
// HT's only sound: the warble that says a request could not be served.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace huetrace {

// `cycles` square-wave cycles driven through the speaker bit, each half `half_period` passes of
// the delay loop long; the port is left as it was found.
void speaker_burst(Pc& pc, std::uint16_t half_period, std::uint16_t cycles);

// Ten times a lower then a higher burst, half-periods in the ratio 5:2.
void failure_sound(Pc& pc);

}  // namespace huetrace
