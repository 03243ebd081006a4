// SPDX-License-Identifier: MIT
// ERRFLAG.COM: gives DOSBox's DOS what HT's installer looks for to find DOS's critical-error byte.
// A DOS of the PC holds, within 16 KiB of its InDOS byte, its own compare instruction on that
// byte (0x80 0x3E, the byte's address, a constant) with a load of the stack pointer (0xBC) three
// bytes on. DOSBox's DOS is no such code, so this resident program holds the instruction, naming
// the byte just before InDOS, where DOS's swappable data area keeps the critical-error flag. It
// must be loaded first, so that it lies within reach of the search. Exit code 1: it lies too far.
#include <array>
#include <cstdint>

#include "platform/dos/dos_pc.h"
#include "platform/services.h"

namespace huetrace {
namespace {

constexpr std::uint32_t search_reach = 16384;

struct CompareInstruction {
  std::array<std::uint8_t, 8> code = {};
};

[[gnu::section(".resident_image")]] constinit CompareInstruction instruction;

std::uint32_t linear(FarPtr at) {
  return std::uint32_t{at.segment} * 16 + at.offset;
}

}  // namespace

int dos_program_main(Pc& pc) {
  use_program_data(pc, &instruction);
  const FarPtr indos = indos_address(pc);
  const FarPtr at = far_address(pc, instruction.code.data());
  const std::uint32_t distance = linear(at) - linear(indos);
  if (linear(at) < linear(indos) || distance >= search_reach)
    return 1;
  const auto flag_offset = static_cast<std::uint16_t>(indos.offset - 1);
  instruction.code = {0x80, 0x3E, low_byte(flag_offset), high_byte(flag_offset), 0x00, 0x75,
                      0x03, 0xBC};
  stay_resident(pc, 0, 0);  // the platform keeps the resident part
  return 0;
}

}  // namespace huetrace
