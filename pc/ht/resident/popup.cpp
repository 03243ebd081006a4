// SPDX-License-Identifier: MIT
#include "pc/ht/resident/popup.h"

#include <array>
#include <cstdint>

#include "pc/ht/dump/dump_screen.h"
#include "pc/ht/resident/resident_image.h"
#include "pc/ht/resident/sound.h"
#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace {
namespace {

// The interrupted program's registers as popup pushes them: AX first, so ES ends up lowest.
std::uint16_t* pushed_register(Registers& regs, std::uint16_t index) {
  std::uint16_t* const in_push_order[popup_pushed_registers] = {
      &regs.ax, &regs.bx, &regs.cx, &regs.dx, &regs.bp, &regs.si, &regs.di, &regs.ds, &regs.es};
  return in_push_order[index];
}

FarPtr pushed_slot(FarPtr stack_top, std::uint16_t index) {
  return FarPtr{static_cast<std::uint16_t>(stack_top.offset - 2 * (index + 1)), stack_top.segment};
}

void push_registers(Pc& pc, FarPtr stack_top, Registers& regs) {
  for (std::uint16_t i = 0; i < popup_pushed_registers; ++i) {
    write_word(pc, pushed_slot(stack_top, i), *pushed_register(regs, i));
  }
}

void pop_registers(Pc& pc, FarPtr stack_top, Registers& regs) {
  for (std::uint16_t i = popup_pushed_registers; i-- > 0;) {
    *pushed_register(regs, i) = read_word(pc, pushed_slot(stack_top, i));
  }
}

// The vectors a dump takes over, in the order they are kept, and what they point to meanwhile:
// no break handling, no other program's tick hook, and no critical-error prompt.
constexpr std::array<VectorTakeover<SavedContext>, 4> popup_vectors = {{
    {0x1B, null_handler, &SavedContext::break_vector},
    {0x1C, null_handler, &SavedContext::tick_vector},
    {0x23, null_handler, &SavedContext::ctrl_c_vector},
    {0x24, critical_error_stub, &SavedContext::critical_error_vector},
}};

// Critical-error handler answers: fail the call (DOS 3 and later) or ignore the error (DOS 2).
constexpr std::uint8_t fail_the_call = 3;
constexpr std::uint8_t ignore_the_error = 0;

constexpr std::uint8_t critical_error_raised = 0xFF;

// DOS 2 serves the set and get PSP calls on the stack the interrupted console call is using
// unless the critical-error flag is raised; console and character calls do so on every version.
bool needs_other_dos_stack(const ResidentImage& image, std::uint8_t function) {
  constexpr std::uint8_t last_character_function = 0x0C;
  if (function <= last_character_function)
    return true;
  return !image.core_flags.has(CoreFlag::dos3) &&
         (function == dos_function::set_psp || function == dos_function::get_psp);
}

void save_dos_state(Pc& pc, ResidentImage& image) {
  SavedContext& saved = image.saved_context;
  if (image.core_flags.has(CoreFlag::dos3)) {
    saved.extended_error = get_extended_error(pc);
    saved.extended_error.ds = far_address(pc, &image).segment;
  }
  saved.break_state = get_break_state(pc);
  set_break_state(pc, 0);
  for (const auto& vector : popup_vectors) {
    saved.*vector.kept = get_vector(pc, vector.number);
  }
  for (const auto& vector : popup_vectors) {
    set_vector(pc, vector.number, handler_vector(pc, vector.handler, saved.*vector.kept));
  }
  saved.dta = get_dta(pc);
  set_dta(pc, image.own_dta);
  saved.psp = get_psp(pc);
  set_psp(pc, image.own_psp);
}

void restore_dos_state(Pc& pc, ResidentImage& image) {
  const SavedContext& saved = image.saved_context;
  set_psp(pc, saved.psp);
  set_dta(pc, saved.dta);
  for (const auto& vector : popup_vectors) {
    set_vector(pc, vector.number, saved.*vector.kept);
  }
  set_break_state(pc, saved.break_state);
  if (image.core_flags.has(CoreFlag::dos3)) {
    set_extended_error(pc, far_address(pc, &saved.extended_error));
  }
}

}  // namespace

void popup(Pc& pc, Registers& interrupted) {
  auto& image = own_record<ResidentImage>(pc);
  const FarPtr stack_top = image.popup_stack;
  disable_interrupts(pc);
  image.saved_context.caller_stack = switch_stack(
      pc,
      FarPtr{static_cast<std::uint16_t>(stack_top.offset - popup_stack_size), stack_top.segment});
  push_registers(pc, stack_top, interrupted);
  enable_interrupts(pc);

  image.core_flags.set(CoreFlag::popup_outside_dos);
  if (read_byte(pc, image.indos_ptr) != 0)
    image.core_flags.clear(CoreFlag::popup_outside_dos);
  save_dos_state(pc, image);
  run_dump(pc, image);
  restore_dos_state(pc, image);
  image.core_flags.set(CoreFlag::popup_outside_dos);

  disable_interrupts(pc);
  pop_registers(pc, stack_top, interrupted);
  switch_stack(pc, image.saved_context.caller_stack);
  enable_interrupts(pc);
}

void run_dump(Pc& pc, ResidentImage& image) {
  const std::uint8_t kept = in_byte(pc, port::speaker);
  out_byte(pc, port::speaker, static_cast<std::uint8_t>(kept & ~speaker_bit::speaker_data));
  dump_screen(pc, image.settings, image.dump);
  out_byte(pc, port::speaker, kept);
  // A printer that refused every byte for the channel's whole patience ended the dump early.
  if (image.dump.context.printer_gave_up)
    failure_sound(pc);
}

bool doscall_hook(Pc& pc, Registers& regs) {
  auto& image = own_record<ResidentImage>(pc);
  enable_interrupts(pc);
  if (!dump_began_inside_dos(image.core_flags) || !needs_other_dos_stack(image, regs.ah()))
    return true;
  write_byte(pc, image.critical_error_ptr, critical_error_raised);
  call_as_interrupt(pc, image.previous.dos, regs);
  write_byte(pc, image.critical_error_ptr, 0);
  return false;
}

bool null_handler(Pc&, Registers&) {
  return false;
}

bool critical_error_stub(Pc& pc, Registers& regs) {
  const auto& image = own_record<ResidentImage>(pc);
  regs.set_al(image.core_flags.has(CoreFlag::dos3) ? fail_the_call : ignore_the_error);
  return false;
}

}  // namespace huetrace
