// SPDX-License-Identifier: MIT
// What the addresses in the vector table lead to: the built-in firmware routines of the BIOS and
// DOS, and the handlers that programs registered.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pc.h"
#include "platform/virtual/private/memory.h"

namespace huetrace::vpc {

// A firmware routine: a member function of one part of the firmware (the BIOS, the video BIOS,
// DOS) and that part, or a function of none. Called at every interrupt, so a plain call.
class FirmwareRoutine {
 public:
  FirmwareRoutine() = default;  // none
  template <auto routine, class Part>
  static FirmwareRoutine of(Part& part) {
    return FirmwareRoutine(
        [](void* of_part, Registers& regs) { (static_cast<Part*>(of_part)->*routine)(regs); },
        &part);
  }
  // Does nothing and returns, as an IRET alone.
  static FirmwareRoutine plain_return() {
    return FirmwareRoutine([](void*, Registers&) {}, nullptr);
  }

  explicit operator bool() const { return serve_ != nullptr; }
  void operator()(Registers& regs) const { serve_(part_, regs); }

 private:
  FirmwareRoutine(void (*serve)(void*, Registers&), void* part) : serve_(serve), part_(part) {}

  void (*serve_)(void*, Registers&) = nullptr;
  void* part_ = nullptr;
};

struct ProgramHandler {
  Handler function = nullptr;
  std::uint16_t owner = 0;  // PSP segment of the program whose code it is
  const Vector* previous = nullptr;
};

class HandlerTable {
 public:
  // Firmware lives on paragraphs (offsets divisible by 16) of a few segments.
  void add_firmware(FarPtr at, FirmwareRoutine routine);
  // The same handler, owner and previous slot give the same vector again.
  Vector add_program_handler(const ProgramHandler& handler);

  // At most one of the two is set; neither when nothing lives at the address.
  struct Target {
    const FirmwareRoutine* firmware = nullptr;
    const ProgramHandler* program = nullptr;
  };
  // Every interrupt asks this at least once, so the address itself says where to look.
  Target find(FarPtr at) const {
    if (at.offset >= first_stub_offset) {
      const unsigned from_first = at.offset - first_stub_offset;
      const unsigned slot = from_first / stub_size;
      if (from_first % stub_size == 0 && slot < program_count_ &&
          programs_[slot].owner == at.segment) {
        return Target{nullptr, &programs_[slot]};
      }
      return Target{};
    }
    if (at.offset % paragraph != 0)
      return Target{};
    for (const FirmwareSegment& segment : firmware_segments_) {
      if (segment.segment == at.segment) {
        const FirmwareRoutine& routine = segment.routine_at[at.offset / paragraph];
        return routine ? Target{&routine, nullptr} : Target{};
      }
    }
    return Target{};
  }

 private:
  // Handlers get addresses high in their owner's segment, one entry stub apart, as if each had
  // a small entry routine there; nothing is stored at them. A stub's offset is its handler's
  // place in the table.
  static constexpr std::uint16_t first_stub_offset = 0xF000;
  static constexpr std::uint16_t stub_size = 4;
  static constexpr std::size_t stub_count = (0x10000 - first_stub_offset) / stub_size;
  static constexpr std::uint16_t paragraph = 16;

  struct FirmwareSegment {
    std::uint16_t segment = 0;
    // The routine on each paragraph below the stubs, or none.
    std::array<FirmwareRoutine, first_stub_offset / paragraph> routine_at{};
  };

  std::vector<FirmwareSegment> firmware_segments_;
  std::array<ProgramHandler, stub_count> programs_{};
  unsigned program_count_ = 0;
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
