// SPDX-License-Identifier: MIT
// Interrupt dispatch through the vector table and the two ways a hook chains to the handler it
// replaced.
#include <gtest/gtest.h>

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

struct Hooks {
  Vector previous{};
  Vector second_previous{};
  bool interrupts_during_previous = true;
  bool interrupts_in_hook = true;
  std::uint16_t calls = 0;
};

// A hook of int 11h that calls the BIOS as an interrupt and then adds its own bit to the result.
bool equipment_hook(Pc& pc, Registers& regs) {
  auto& hooks = own_record<Hooks>(pc);
  hooks.interrupts_in_hook = pc.interrupts_enabled();
  enable_interrupts(pc);
  call_as_interrupt(pc, hooks.previous, regs);
  regs.ax |= 0x0004;
  ++hooks.calls;
  return false;
}

TEST(Vectors, HookCallsPreviousAsInterruptAndContinues) {
  Pc pc;
  auto& hooks = pc.start_program<Hooks>("");
  const std::uint16_t bios_equipment = equipment_list(pc);
  ASSERT_EQ(bios_equipment & 0x0004, 0);
  hooks.previous = get_vector(pc, 0x11);
  set_vector(pc, 0x11, handler_vector(pc, equipment_hook, hooks.previous));

  EXPECT_EQ(equipment_list(pc), bios_equipment | 0x0004);
  EXPECT_EQ(hooks.calls, 1);
  EXPECT_FALSE(hooks.interrupts_in_hook);  // INT clears IF for the handler
  EXPECT_TRUE(pc.interrupts_enabled());    // and the caller's IF comes back
}

TEST(Vectors, CallAsInterruptDisablesInterruptsForTheCall) {
  Pc pc;
  auto& hooks = pc.start_program<Hooks>("");
  const Handler probe = [](Pc& machine, Registers&) {
    own_record<Hooks>(machine).interrupts_during_previous = machine.interrupts_enabled();
    return false;
  };
  const Vector probe_vector = handler_vector(pc, probe, hooks.previous);
  Registers regs;
  call_as_interrupt(pc, probe_vector, regs);
  EXPECT_FALSE(hooks.interrupts_during_previous);
  EXPECT_TRUE(pc.interrupts_enabled());
}

TEST(Vectors, JumpGivesThePreviousHandlerTheHooksRegistersAndItsResultsToTheCaller) {
  Pc pc;
  auto& hooks = pc.start_program<Hooks>("");
  // Turns an unknown video function into "get video mode" and lets the BIOS answer.
  const Handler rewrite = [](Pc& machine, Registers& regs) {
    ++own_record<Hooks>(machine).calls;
    if (regs.ah() == 0x99)
      regs.set_ah(0x0F);
    return true;
  };
  // The slot is read at every entry, so it may be filled after the vector was made.
  const Vector hook = handler_vector(pc, rewrite, hooks.previous);
  hooks.previous = get_vector(pc, 0x10);
  set_vector(pc, 0x10, hook);

  Registers regs = call_registers(pc);
  regs.ax = 0x9900;
  interrupt(pc, 0x10, regs);
  EXPECT_EQ(regs.al(), 0x03);  // the BIOS's mode
  EXPECT_EQ(regs.ah(), 80);    // and its columns
  EXPECT_EQ(hooks.calls, 1);
}

TEST(Vectors, ChainOfTwoHooksReachesTheBios) {
  Pc pc;
  auto& hooks = pc.start_program<Hooks>("");
  const Handler counting_jump = [](Pc& machine, Registers&) {
    ++own_record<Hooks>(machine).calls;
    return true;
  };
  hooks.previous = get_vector(pc, 0x1A);
  set_vector(pc, 0x1A, handler_vector(pc, counting_jump, hooks.previous));
  const Handler second = [](Pc& machine, Registers& regs) {
    ++own_record<Hooks>(machine).calls;
    call_as_interrupt(machine, own_record<Hooks>(machine).second_previous, regs);
    return false;
  };
  hooks.second_previous = get_vector(pc, 0x1A);
  set_vector(pc, 0x1A, handler_vector(pc, second, hooks.second_previous));

  pc.advance_ticks(3);
  EXPECT_EQ(tick_count(pc), 3u);
  EXPECT_EQ(hooks.calls, 2);
}

// The machine serves an unchanged vector's firmware without looking its address up: a vector that
// a program changed, by DOS or by writing the table itself, must lead where it now points, and
// back again once it is restored.
TEST(Vectors, AChangedVectorLeadsWhereItPointsAndARestoredOneBack) {
  Pc pc;
  auto& hooks = pc.start_program<Hooks>("");
  const std::uint16_t equipment = equipment_list(pc);
  const Vector printer_bios = get_vector(pc, 0x17);
  const Vector equipment_bios = get_vector(pc, 0x11);
  const auto print_ax = [&] {
    Registers regs = call_registers(pc);
    regs.ax = make_word(0x00, 'x');
    interrupt(pc, 0x17, regs);
    return regs.ax;
  };

  set_vector(pc, 0x17, equipment_bios);
  EXPECT_EQ(print_ax(), equipment);
  const FarPtr slot{0x17 * 4, 0};
  write_word(pc, slot, printer_bios.address.offset);
  write_word(pc, slot.plus(2), printer_bios.address.segment);
  EXPECT_NE(print_ax(), equipment);  // the printer BIOS's status: no printer on LPT1

  const Handler counting = [](Pc& machine, Registers&) {
    ++own_record<Hooks>(machine).calls;
    return true;
  };
  hooks.previous = printer_bios;
  const Vector hook = handler_vector(pc, counting, hooks.previous);
  write_word(pc, slot, hook.address.offset);
  write_word(pc, slot.plus(2), hook.address.segment);
  print_ax();
  set_vector(pc, 0x17, printer_bios);
  print_ax();
  EXPECT_EQ(hooks.calls, 1);
}

TEST(Vectors, InterruptToAnAddressWithoutHandlerIsAFault) {
  Pc pc;
  pc.start_program<Hooks>("");
  set_vector(pc, 0x60, Vector{FarPtr{0x1234, 0x5678}});
  Registers regs;
  EXPECT_THROW(interrupt(pc, 0x60, regs), MachineFault);
  EXPECT_TRUE(pc.interrupts_enabled());  // the flag was put back on the way out
}

}  // namespace
}  // namespace huetrace
