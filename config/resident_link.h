// HTCFG's side of the resident service interrupt: int 16h with HT's function codes in AX and the
// settings block at DS:SI. With no HT resident the BIOS gets the calls and answers nothing useful.
#pragma once

#include <cstdint>

#include "common/settings/settings_block.h"
#include "platform/pc.h"

namespace huetrace::resident_link {

namespace function {
inline constexpr std::uint16_t identify = 0x3F3F;
inline constexpr std::uint16_t put_settings = 0x5544;
inline constexpr std::uint16_t get_settings = 0x5354;
}  // namespace function

// What `identify` answers: "KX" from this version of HT, "CB" from an older one. Any other value
// means that no HT is resident.
inline constexpr std::uint16_t current_reply = 0x4B58;
inline constexpr std::uint16_t old_reply = 0x4342;

std::uint16_t identify(Pc& pc);
// `block` lies in the program's own record, which is where DS:SI can point.
void get_settings(Pc& pc, SettingsBlock& block);
void put_settings(Pc& pc, const SettingsBlock& block);

}  // namespace huetrace::resident_link
