// SPDX-License-Identifier: MIT
// Start-up after start.S: constructors, the stack for handlers entered from other stacks, the
// program, and its end. Only needed once, so it lies in the part a resident program gives back.
#include <cstdint>

#include "platform/dos/dos_pc.h"
#include "platform/dos/private/linker_symbols.h"
#include "platform/dos/private/machine.h"
#include "platform/dos/private/start_sizes.h"
#include "platform/services.h"

extern "C" {
using Constructor = void (*)();
extern const Constructor __init_array_start[];
extern const Constructor __init_array_end[];
}

extern "C" [[noreturn, gnu::section(".transient.text")]] void huetrace_dos_start() {
  using namespace huetrace;
  for (const Constructor* constructor = __init_array_start; constructor != __init_array_end;
       ++constructor) {
    (*constructor)();
  }
  huetrace_dos_resume_esp = static_cast<std::uint32_t>(
      reinterpret_cast<std::uintptr_t>(huetrace_image_end) + FOREIGN_ENTRY_STACK_BYTES);
  const int exit_code = dos_program_main(dos::machine);
  terminate(dos::machine, static_cast<std::uint8_t>(exit_code));
  __builtin_unreachable();
}
