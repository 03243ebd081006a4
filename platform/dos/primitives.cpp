// SPDX-License-Identifier: MIT
// The primitives of platform/pc.h on a real-mode DOS PC.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/dos/dos_pc.h"
#include "platform/dos/private/frame.h"
#include "platform/dos/private/linker_symbols.h"
#include "platform/dos/private/machine.h"
#include "platform/pc.h"
#include "platform/services.h"

// The entry code builds and reads Registers by these offsets.
static_assert(offsetof(huetrace::Registers, ax) == REGS_AX);
static_assert(offsetof(huetrace::Registers, bx) == REGS_BX);
static_assert(offsetof(huetrace::Registers, cx) == REGS_CX);
static_assert(offsetof(huetrace::Registers, dx) == REGS_DX);
static_assert(offsetof(huetrace::Registers, si) == REGS_SI);
static_assert(offsetof(huetrace::Registers, di) == REGS_DI);
static_assert(offsetof(huetrace::Registers, bp) == REGS_BP);
static_assert(offsetof(huetrace::Registers, ds) == REGS_DS);
static_assert(offsetof(huetrace::Registers, es) == REGS_ES);
static_assert(offsetof(huetrace::Registers, ss) == REGS_SS);
static_assert(offsetof(huetrace::Registers, sp) == REGS_SP);
static_assert(offsetof(huetrace::Registers, flags) == REGS_FLAGS);
static_assert(sizeof(huetrace::Registers) == REGS_BYTES);

// The entry code passes and takes arguments on the stack, whatever the compiled code does.
extern "C" [[gnu::regparm(0)]] void huetrace_dos_far_call(huetrace::Registers* regs,
                                                          std::uint32_t target);
extern "C" void huetrace_dos_enable_interrupts();

namespace huetrace {
namespace dos {

constinit Pc machine;

}  // namespace dos
namespace {

[[gnu::section(".resident_stack")]] constinit std::array<std::uint8_t, resident_stack_bytes>
    resident_stack = {};

constexpr std::uint8_t dos_interrupt = 0x21;
constexpr std::uint8_t stay_resident_function = 0x31;
constexpr std::uint16_t paragraph_bytes = 16;

std::uint16_t code_segment() {
  std::uint16_t segment;
  asm("movw %%cs, %w0" : "=r"(segment));
  return segment;
}

std::uint32_t far_target(FarPtr address) {
  return std::uint32_t{address.segment} << 16 | address.offset;
}

Vector vector_in_table(Pc& pc, std::uint8_t number) {
  const FarPtr slot{static_cast<std::uint16_t>(number * 4), 0};
  return Vector{FarPtr{read_word(pc, slot), read_word(pc, slot.plus(2))}};
}

// The program decides when to stay resident, the platform what stays: the resident part the
// linker laid out, with the resident stack from now on for handlers entered from other stacks.
void keep_resident_part(Registers& regs) {
  const auto end = reinterpret_cast<std::uintptr_t>(huetrace_resident_end);
  regs.dx = static_cast<std::uint16_t>((end + paragraph_bytes - 1) / paragraph_bytes);
  huetrace_dos_resume_esp =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(resident_stack.end()));
}

// Only a program that hooks more vectors than there are stubs gets here: say so and stop, since
// no vector can be given and no caller expects a failure.
[[noreturn]] void out_of_handler_slots(Pc& pc) {
  for (const char* text = "\r\nOut of interrupt handler slots\r\n"; *text != 0; ++text)
    teletype_output(pc, static_cast<std::uint8_t>(*text));
  for (;;)
    asm volatile("cli\n\thlt");
}

}  // namespace

void use_program_data(Pc& pc, void* record) {
  pc.record = record;
}

void interrupt(Pc& pc, std::uint8_t number, Registers& regs) {
  if (number == dos_interrupt && regs.ah() == stay_resident_function)
    keep_resident_part(regs);
  call_as_interrupt(pc, vector_in_table(pc, number), regs);
}

void call_as_interrupt(Pc&, Vector handler, Registers& regs) {
  huetrace_dos_far_call(&regs, far_target(handler.address));
}

// The pair's own slot when it has one, else the first free one.
Vector handler_vector(Pc& pc, Handler handler, const Vector& previous) {
  unsigned chosen = handler_slot_count;
  for (unsigned i = 0; i < handler_slot_count; ++i) {
    const HandlerSlot& slot = pc.slots[i];
    if (slot.handler == handler && slot.previous == &previous) {
      chosen = i;
      break;
    }
    if (slot.handler == nullptr && chosen == handler_slot_count)
      chosen = i;
  }
  if (chosen == handler_slot_count)
    out_of_handler_slots(pc);
  pc.slots[chosen] = HandlerSlot{handler, &previous};
  return Vector{FarPtr{huetrace_dos_slot_offsets[chosen], code_segment()}};
}

void* program_data(Pc& pc) {
  return pc.record;
}

FarPtr far_address(Pc&, const void* inside_program_data) {
  return FarPtr{static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(inside_program_data)),
                code_segment()};
}

std::uint16_t program_segment(Pc&) {
  return code_segment();
}

namespace {

// Far memory goes through FS, which the compiled code never uses and the entry stubs restore.
template <class Value>
Value read_far(FarPtr at) {
  Value value;
  asm volatile("movw %w1, %%fs\n\tmov%z0 %%fs:(%2), %0"
               : "=q"(value)
               : "r"(at.segment), "r"(std::uint32_t{at.offset})
               : "memory");
  return value;
}

template <class Value>
void write_far(FarPtr at, Value value) {
  asm volatile("movw %w0, %%fs\n\tmov%z2 %2, %%fs:(%1)"
               :
               : "r"(at.segment), "r"(std::uint32_t{at.offset}), "q"(value)
               : "memory");
}

}  // namespace

std::uint8_t read_byte(Pc&, FarPtr at) {
  return read_far<std::uint8_t>(at);
}
void write_byte(Pc&, FarPtr at, std::uint8_t value) {
  write_far(at, value);
}
std::uint16_t read_word(Pc&, FarPtr at) {
  return read_far<std::uint16_t>(at);
}
void write_word(Pc&, FarPtr at, std::uint16_t value) {
  write_far(at, value);
}

std::uint8_t in_byte(Pc&, std::uint16_t port) {
  std::uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port) : "memory");
  return value;
}

void out_byte(Pc&, std::uint16_t port, std::uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port) : "memory");
}

void disable_interrupts(Pc&) {
  asm volatile("cli" ::: "memory");
}

void enable_interrupts(Pc&) {
  huetrace_dos_enable_interrupts();
}

// One OR or AND with a memory operand: an interrupt comes before or after it, never inside. (A
// locked form is not needed on one processor, and DOSBox mis-runs LOCK with a 32-bit address.)
void set_bits_indivisibly(std::uint8_t& byte, std::uint8_t bits) {
  asm volatile("orb %1, %0" : "+m"(byte) : "qi"(bits));
}
void clear_bits_indivisibly(std::uint8_t& byte, std::uint8_t bits) {
  asm volatile("andb %1, %0" : "+m"(byte) : "qi"(static_cast<std::uint8_t>(~bits)));
}

// Hardware interrupts arrive by themselves whenever they are enabled; what a safe point must still
// do is let memory that handlers change be read afresh.
void poll_interrupts(Pc&) {
  asm volatile("" ::: "memory");
}

void delay_loop(Pc&, std::uint16_t passes) {
  if (passes == 0)
    return;
  std::uint16_t left = passes;
  asm volatile("1: loop 1b" : "+c"(left) : : "memory");
}

// Every handler already runs on the program's own stack (the entry stubs see to that), and the
// compiled code keeps its frames on the stack it was called on, so the stack pointer stays; the
// stack in use is given back for the caller to restore, which then changes nothing either.
FarPtr switch_stack(Pc&, FarPtr) {
  std::uint16_t segment;
  std::uint16_t offset;
  asm volatile("movw %%ss, %w0\n\tmovw %%sp, %w1" : "=r"(segment), "=r"(offset));
  return FarPtr{offset, segment};
}

}  // namespace huetrace

// Called by the entry stubs: runs the slot's handler and says where to go on, 0 meaning back to
// the interrupted code. A previous vector of 0:0 is no handler, so nothing is continued there.
extern "C" [[gnu::regparm(0)]] std::uint32_t huetrace_dos_dispatch(std::uint32_t slot,
                                                                   huetrace::Registers* regs) {
  using namespace huetrace;
  const HandlerSlot& entry = dos::machine.slots[slot];
  if (!entry.handler(dos::machine, *regs))
    return 0;
  return far_target(entry.previous->address);
}
