// SPDX-License-Identifier: MIT
// The screens a DOS PC shows HT: the BIOS modes only, printed as they always were. The virtual PC
// has its own header of this name.
#pragma once

namespace huetrace {

inline constexpr bool screens_beyond_bios = false;

}  // namespace huetrace
