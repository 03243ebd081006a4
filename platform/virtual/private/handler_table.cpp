#include "platform/virtual/private/handler_table.h"

#include <stdexcept>

namespace huetrace::vpc {

void HandlerTable::add_firmware(FarPtr at, FirmwareRoutine routine) {
  firmware_[key(at)] = std::move(routine);
}

Vector HandlerTable::add_program_handler(const ProgramHandler& handler) {
  for (const auto& [address, entry] : programs_) {
    if (entry.function == handler.function && entry.owner == handler.owner &&
        entry.previous == handler.previous) {
      return Vector{FarPtr{static_cast<std::uint16_t>(address), handler.owner}};
    }
  }
  std::uint16_t& stubs = stubs_per_owner_[handler.owner];
  if (stubs >= (0x10000 - first_stub_offset) / stub_size) {
    throw std::length_error("a program registered more handlers than its segment has stubs for");
  }
  const FarPtr at{static_cast<std::uint16_t>(first_stub_offset + stubs * stub_size), handler.owner};
  ++stubs;
  programs_[key(at)] = handler;
  return Vector{at};
}

HandlerTable::Target HandlerTable::find(FarPtr at) const {
  if (auto it = programs_.find(key(at)); it != programs_.end())
    return Target{nullptr, &it->second};
  if (auto it = firmware_.find(key(at)); it != firmware_.end())
    return Target{&it->second, nullptr};
  return Target{};
}

void install_firmware(HandlerTable& table, Memory& memory, std::uint8_t number, FarPtr at,
                      FirmwareRoutine routine) {
  table.add_firmware(at, std::move(routine));
  const FarPtr slot{static_cast<std::uint16_t>(number * 4), 0};
  memory.write_word(slot, at.offset);
  memory.write_word(slot.plus(2), at.segment);
}

}  // namespace huetrace::vpc
