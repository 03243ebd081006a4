// SPDX-License-Identifier: MIT
// The boundary between the programs' own code and the PC they run on.
//
// Everything HT and HTCFG need of the machine goes through this header: an opaque Pc, a register
// record, far pointers, interrupt vectors and a handful of primitives. The typed BIOS and DOS
// services in services.h are built on top of these primitives and issue real interrupts, so a
// program's hooks see every call. Two platforms implement the primitives: the virtual PC
// (platform/virtual/) on Linux, and a real-mode DOS PC.
//
// Freestanding: only header-only parts of the C++ library may be used here and in every file that
// includes this one from common/, resident/ or config/.
#pragma once

#include <cstdint>

namespace huetrace {

class Pc;

// A real-mode address. Physical address = segment * 16 + offset.
struct FarPtr {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;

  friend constexpr bool operator==(FarPtr, FarPtr) = default;
  constexpr FarPtr plus(std::uint16_t bytes) const {
    return FarPtr{static_cast<std::uint16_t>(offset + bytes), segment};
  }
};

// The bits of the FLAGS register that the programs use.
namespace cpu_flag {
inline constexpr std::uint16_t carry = 0x0001;
inline constexpr std::uint16_t zero = 0x0040;
inline constexpr std::uint16_t interrupt_enable = 0x0200;
}  // namespace cpu_flag

constexpr std::uint8_t low_byte(std::uint16_t word) {
  return static_cast<std::uint8_t>(word);
}
constexpr std::uint8_t high_byte(std::uint16_t word) {
  return static_cast<std::uint8_t>(word >> 8);
}
constexpr std::uint16_t make_word(std::uint8_t high, std::uint8_t low) {
  return static_cast<std::uint16_t>(high << 8 | low);
}

// The register set an interrupt call passes in and gets back.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  std::uint16_t si = 0, di = 0, bp = 0;
  std::uint16_t ds = 0, es = 0, ss = 0, sp = 0;
  std::uint16_t flags = 0;

  constexpr std::uint8_t al() const { return low_byte(ax); }
  constexpr std::uint8_t ah() const { return high_byte(ax); }
  constexpr std::uint8_t bl() const { return low_byte(bx); }
  constexpr std::uint8_t bh() const { return high_byte(bx); }
  constexpr std::uint8_t cl() const { return low_byte(cx); }
  constexpr std::uint8_t ch() const { return high_byte(cx); }
  constexpr std::uint8_t dl() const { return low_byte(dx); }
  constexpr std::uint8_t dh() const { return high_byte(dx); }
  constexpr void set_al(std::uint8_t v) { ax = make_word(ah(), v); }
  constexpr void set_ah(std::uint8_t v) { ax = make_word(v, al()); }
  constexpr void set_bl(std::uint8_t v) { bx = make_word(bh(), v); }
  constexpr void set_bh(std::uint8_t v) { bx = make_word(v, bl()); }
  constexpr void set_cl(std::uint8_t v) { cx = make_word(ch(), v); }
  constexpr void set_ch(std::uint8_t v) { cx = make_word(v, cl()); }
  constexpr void set_dl(std::uint8_t v) { dx = make_word(dh(), v); }
  constexpr void set_dh(std::uint8_t v) { dx = make_word(v, dl()); }

  constexpr bool flag(std::uint16_t bit) const { return (flags & bit) != 0; }
  constexpr void set_flag(std::uint16_t bit, bool on) {
    flags = static_cast<std::uint16_t>(on ? flags | bit : flags & ~bit);
  }
  constexpr bool carry() const { return flag(cpu_flag::carry); }
  constexpr bool zero() const { return flag(cpu_flag::zero); }
  constexpr void set_carry(bool on) { set_flag(cpu_flag::carry, on); }
  constexpr void set_zero(bool on) { set_flag(cpu_flag::zero, on); }

  constexpr FarPtr ds_si() const { return FarPtr{si, ds}; }
  constexpr FarPtr ds_dx() const { return FarPtr{dx, ds}; }
  constexpr FarPtr es_bx() const { return FarPtr{bx, es}; }
};

// An interrupt vector as the vector table holds it: the far address of a handler.
struct Vector {
  FarPtr address;
  friend constexpr bool operator==(Vector, Vector) = default;
};

// The one shape of every interrupt handler a program installs. The handler gets the registers of
// the caller (flags included) and changes them to give its results. It returns true to continue
// at the previous handler as a jump, which then gets the registers as the handler left them and
// answers the caller directly; false returns to the caller (IRET with the registers' flags).
using Handler = bool (*)(Pc& pc, Registers& regs);

// --- Primitives every platform provides -------------------------------------------------------

// INT n. A safe point: pending hardware interrupts are delivered first when interrupts are enabled.
void interrupt(Pc& pc, std::uint8_t number, Registers& regs);

// Calls the handler behind a saved vector as an interrupt: flags pushed, interrupts disabled for
// the call, control comes back here afterwards with the registers and flags it returned.
void call_as_interrupt(Pc& pc, Vector handler, Registers& regs);

// The vector by which `handler` can be entered, to be set with the DOS set-vector service.
// `previous` is where the program keeps the handler it replaces (read at every entry, so it may be
// filled after this call); a handler that answers "continue as a jump" goes there.
Vector handler_vector(Pc& pc, Handler handler, const Vector& previous);

// The running program's own record (its resident image or its program state), and far addresses
// inside it, as DOS services and other programs see them.
void* program_data(Pc& pc);
FarPtr far_address(Pc& pc, const void* inside_program_data);
// The segment of the running program's record: far_address(pc, program_data(pc)).segment, known
// without working it out.
std::uint16_t program_segment(Pc& pc);

// Memory anywhere in the first megabyte.
std::uint8_t read_byte(Pc& pc, FarPtr at);
void write_byte(Pc& pc, FarPtr at, std::uint8_t value);
std::uint16_t read_word(Pc& pc, FarPtr at);
void write_word(Pc& pc, FarPtr at, std::uint16_t value);

// I/O ports.
std::uint8_t in_byte(Pc& pc, std::uint16_t port);
void out_byte(Pc& pc, std::uint16_t port, std::uint8_t value);

// CLI, STI, and an explicit safe point at which pending hardware interrupts are delivered.
void disable_interrupts(Pc& pc);
void enable_interrupts(Pc& pc);
void poll_interrupts(Pc& pc);

// Sets or clears bits of a byte in memory with one instruction, which no interrupt can split, so a
// flag byte that several interrupt handlers change never loses one handler's change.
void set_bits_indivisibly(std::uint8_t& byte, std::uint8_t bits);
void clear_bits_indivisibly(std::uint8_t& byte, std::uint8_t bits);

// Busy-waits `passes` passes of a one-instruction loop (a safe point when it ends).
void delay_loop(Pc& pc, std::uint16_t passes);

// Loads SS:SP with `top` and gives back the stack pointer that was in use. Done with interrupts
// disabled, as every stack switch must be.
FarPtr switch_stack(Pc& pc, FarPtr top);

}  // namespace huetrace
