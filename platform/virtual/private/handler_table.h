// What the addresses in the vector table lead to: the built-in firmware routines of the BIOS and
// DOS, and the handlers that programs registered.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "platform/pc.h"
#include "platform/virtual/private/memory.h"

namespace huetrace::vpc {

using FirmwareRoutine = std::function<void(Registers&)>;

struct ProgramHandler {
  Handler function = nullptr;
  std::uint16_t owner = 0;  // PSP segment of the program whose code it is
  const Vector* previous = nullptr;
};

class HandlerTable {
 public:
  void add_firmware(FarPtr at, FirmwareRoutine routine);
  // The same handler, owner and previous slot give the same vector again.
  Vector add_program_handler(const ProgramHandler& handler);

  // At most one of the two is set; neither when nothing lives at the address.
  struct Target {
    const FirmwareRoutine* firmware = nullptr;
    const ProgramHandler* program = nullptr;
  };
  Target find(FarPtr at) const;

 private:
  static constexpr std::uint32_t key(FarPtr at) {
    return static_cast<std::uint32_t>(at.segment) << 16 | at.offset;
  }
  // Handlers get addresses high in their owner's segment, one entry stub apart, as if each had
  // a small entry routine there; nothing is stored at them, the table is looked up instead.
  static constexpr std::uint16_t first_stub_offset = 0xF000;
  static constexpr std::uint16_t stub_size = 4;

  std::unordered_map<std::uint32_t, FirmwareRoutine> firmware_;
  std::unordered_map<std::uint32_t, ProgramHandler> programs_;
  std::unordered_map<std::uint16_t, std::uint16_t> stubs_per_owner_;
};

// Where the BIOS and DOS routines for each interrupt live; programs see these in the vectors.
inline constexpr std::uint16_t bios_segment = 0xF000;
constexpr FarPtr bios_routine(std::uint8_t number) {
  return FarPtr{static_cast<std::uint16_t>(0xE000 + number * 0x10), bios_segment};
}

// Registers the routine at `at` and points vector `number` of the vector table at it.
void install_firmware(HandlerTable& table, Memory& memory, std::uint8_t number, FarPtr at,
                      FirmwareRoutine routine);

}  // namespace huetrace::vpc
