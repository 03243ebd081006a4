// SPDX-License-Identifier: MIT
// The one PC a DOS program runs on, shared by the primitives, the start-up code and the entry
// code's dispatcher.
#pragma once

#include "platform/dos/dos_pc.h"

namespace huetrace::dos {

extern Pc machine;

}  // namespace huetrace::dos
