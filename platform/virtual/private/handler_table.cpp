// SPDX-License-Identifier: MIT
#include "platform/virtual/private/handler_table.h"

#include <algorithm>
#include <stdexcept>

namespace huetrace::vpc {

void HandlerTable::add_firmware(FarPtr at, FirmwareRoutine routine) {
  if (at.offset % paragraph != 0 || at.offset >= first_stub_offset) {
    throw std::logic_error("firmware lives on paragraphs below the program stubs");
  }
  auto segment =
      std::find_if(firmware_segments_.begin(), firmware_segments_.end(),
                   [&](const FirmwareSegment& known) { return known.segment == at.segment; });
  if (segment == firmware_segments_.end()) {
    segment = firmware_segments_.insert(segment, FirmwareSegment{at.segment, {}});
  }
  segment->routine_at[at.offset / paragraph] = routine;  // a routine there before is replaced
}

Vector HandlerTable::add_program_handler(const ProgramHandler& handler) {
  const auto stub_at = [&](unsigned slot) {
    return Vector{
        FarPtr{static_cast<std::uint16_t>(first_stub_offset + slot * stub_size), handler.owner}};
  };
  for (unsigned slot = 0; slot < program_count_; ++slot) {
    const ProgramHandler& entry = programs_[slot];
    if (entry.function == handler.function && entry.owner == handler.owner &&
        entry.previous == handler.previous) {
      return stub_at(slot);
    }
  }
  if (program_count_ >= stub_count) {
    throw std::length_error("the programs registered more handlers than there are stubs for");
  }
  programs_[program_count_] = handler;
  return stub_at(program_count_++);
}

void install_firmware(HandlerTable& table, Memory& memory, std::uint8_t number, FarPtr at,
                      FirmwareRoutine routine) {
  table.add_firmware(at, routine);
  const FarPtr slot{static_cast<std::uint16_t>(number * 4), 0};
  memory.write_word(slot, at.offset);
  memory.write_word(slot.plus(2), at.segment);
}

}  // namespace huetrace::vpc
