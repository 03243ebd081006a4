// SPDX-License-Identifier: MIT
// The screens the virtual PC shows: besides the BIOS modes, the host's larger ones (text of any
// size the BIOS data area gives, VGA pictures), which the dump engine then prints too. The DOS
// build finds its own header of this name, where it does not.
#pragma once

namespace huetrace {

inline constexpr bool screens_beyond_bios = true;

}  // namespace huetrace
