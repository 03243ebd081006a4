// SPDX-License-Identifier: MIT
// PROBE.COM: the DOS platform under its own program. Each check prints "ok NAME" or
// "FAILED NAME" into PROBE.TXT; the test expects one "ok" line per check, in order.
#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/dos/dos_pc.h"
#include "platform/services.h"
#include "tests/programs/dos/dos_test_kit.h"

namespace huetrace {
namespace {

constexpr std::uint8_t returning_vector = 0x61;   // handler answers the caller itself
constexpr std::uint8_t continuing_vector = 0x62;  // handler continues at returning_vector's
constexpr std::uint8_t calling_vector = 0x63;     // handler calls returning_vector's first
constexpr std::uint8_t descending_vector = 0x64;  // handler checks its frames survive entries
constexpr std::uint8_t timer_vector = 0x08;

constexpr std::uint16_t es_from_handler = 0x1234;
constexpr std::uint16_t foreign_stack_bytes = 512;

struct Probe {
  Vector returning_previous;
  Vector continuing_previous;  // the returning handler
  Vector calling_previous;     // the returning handler
  Vector timer_previous;
  Vector descending_previous;
  bool frames_survived = false;
  std::uint16_t ticks_seen = 0;
  std::uint16_t tick_ss = 0;         // SS a tick was handled on
  std::uint16_t tick_caller_ss = 0;  // SS the tick interrupted
  std::uint16_t code_segment = 0;
  std::uint16_t handle = 0;
  std::array<char, 48> line = {};
  std::array<std::uint8_t, foreign_stack_bytes> foreign_stack = {};
};

constinit Probe probe;

// A static with a constructor that runs at start-up, as global constructors must.
struct StartUpMark {
  std::uint16_t value;
  StartUpMark() : value(read_word_of_psp_start()) {}
  // INT 20h at PSP:0000, the mark of every PSP.
  static std::uint16_t read_word_of_psp_start() {
    std::uint16_t value;
    asm volatile("movw (0), %w0" : "=r"(value));
    return value;
  }
};
StartUpMark start_up_mark;

std::uint16_t current_ss() {
  std::uint16_t ss;
  asm volatile("movw %%ss, %w0" : "=r"(ss));
  return ss;
}

bool add_one(Pc&, Registers& regs) {
  regs.ax = static_cast<std::uint16_t>(regs.ax + 1);
  regs.es = es_from_handler;
  regs.set_carry(true);
  return false;
}

bool add_ten_then_continue(Pc&, Registers& regs) {
  regs.bx = static_cast<std::uint16_t>(regs.bx + 10);
  return true;
}

bool call_then_add_hundred(Pc& pc, Registers& regs) {
  call_as_interrupt(pc, own_record<Probe>(pc).calling_previous, regs);
  regs.ax = static_cast<std::uint16_t>(regs.ax + 100);
  return false;
}

bool count_tick(Pc& pc, Registers& regs) {
  auto& p = own_record<Probe>(pc);
  Registers chained = regs;
  call_as_interrupt(pc, p.timer_previous, chained);
  ++p.ticks_seen;
  p.tick_ss = current_ss();
  p.tick_caller_ss = regs.ss;
  return false;
}

using dos_test::tick_low;
using dos_test::wait_ticks;

void report(Pc& pc, bool passed, const char* name) {
  auto& p = own_record<Probe>(pc);
  std::size_t length = 0;
  for (const char* text = passed ? "ok " : "FAILED "; *text != 0; ++text)
    p.line[length++] = *text;
  for (; *name != 0 && length + 2 < p.line.size(); ++name)
    p.line[length++] = *name;
  p.line[length++] = '\r';
  p.line[length++] = '\n';
  write_file(pc, p.handle, far_address(pc, p.line.data()), static_cast<std::uint16_t>(length));
}

// An INT from code that uses the full 32-bit registers: the handler changes AX and ES, and
// nothing else of the caller's may change, the upper halves included.
bool registers_survive(Pc&) {
  std::uint32_t a = 0xA5A50029, b = 0xB4B40002, c = 0xC3C30003, d = 0xD2D20004;
  std::uint32_t si = 0xE1E10005, di = 0xF0F00006;
  std::uint16_t es_after = 0;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x61\n\t"
      "movw %%es, %w6\n\t"
      "popw %%es"
      : "+a"(a), "+b"(b), "+c"(c), "+d"(d), "+S"(si), "+D"(di), "=m"(es_after)
      :
      : "memory", "cc");
  return a == 0xA5A5002A && b == 0xB4B40002 && c == 0xC3C30003 && d == 0xD2D20004 &&
         si == 0xE1E10005 && di == 0xF0F00006 && es_after == es_from_handler;
}

bool handler_returns(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.ax = 0xFFFF;
  interrupt(pc, returning_vector, regs);
  return regs.ax == 0 && regs.carry() && regs.es == es_from_handler;
}

bool handler_continues(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.ax = 7;
  regs.bx = 5;
  interrupt(pc, continuing_vector, regs);
  return regs.ax == 8 && regs.bx == 15 && regs.carry();
}

bool handler_calls_previous(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.ax = 1;
  interrupt(pc, calling_vector, regs);
  return regs.ax == 102 && regs.carry();
}

bool ticks_on_own_stack(Pc& pc) {
  auto& p = own_record<Probe>(pc);
  const std::uint16_t bios_start = tick_low(pc);
  p.ticks_seen = 0;
  wait_ticks(pc, 3);
  return p.ticks_seen >= 2 && tick_low(pc) != bios_start && p.tick_ss == p.code_segment;
}

// Memory of this program reached through another segment, used as another program's stack: all
// the entry code can tell apart.
struct ForeignStack {
  std::uint16_t segment = 0;
  std::uint16_t top = 0;
};

ForeignStack foreign_stack(Pc& pc) {
  auto& p = own_record<Probe>(pc);
  const std::uint16_t base = far_address(pc, p.foreign_stack.data()).offset;
  const std::uint16_t paragraphs = static_cast<std::uint16_t>((base + 15) / 16);
  return {static_cast<std::uint16_t>(p.code_segment + paragraphs),
          static_cast<std::uint16_t>((base + foreign_stack_bytes - paragraphs * 16) & ~1u)};
}

// A tick that interrupts code on another program's stack is handled on this program's stack.
bool ticks_from_foreign_stack(Pc& pc) {
  auto& p = own_record<Probe>(pc);
  const ForeignStack foreign = foreign_stack(pc);
  p.ticks_seen = 0;
  p.tick_caller_ss = 0;
  const std::uint16_t start = tick_low(pc);
  asm volatile(
      "movw $0x40, %%dx\n\t"
      "movw %%dx, %%fs\n\t"
      "movw %%ss, %%bx\n\t"
      "movl %%esp, %%ecx\n\t"
      "cli\n\t"
      "movw %w0, %%ss\n\t"
      "movzwl %w1, %%esp\n\t"
      "sti\n\t"
      "1: movw %%fs:0x6C, %%dx\n\t"
      "subw %w2, %%dx\n\t"
      "cmpw $3, %%dx\n\t"
      "jb 1b\n\t"
      "cli\n\t"
      "movw %%bx, %%ss\n\t"
      "movl %%ecx, %%esp\n\t"
      "sti"
      :
      : "r"(foreign.segment), "r"(foreign.top), "r"(start)
      : "ebx", "ecx", "edx", "memory", "cc");
  return p.ticks_seen >= 2 && p.tick_caller_ss == foreign.segment && p.tick_ss == p.code_segment;
}

// INT `number` made on the other stack, `below_top` bytes under its top, as another program's
// handler does that has moved to its own stack and then leads to one of this program's.
template <std::uint8_t number>
void interrupt_from_foreign_stack(Pc& pc, std::uint16_t below_top) {
  const ForeignStack foreign = foreign_stack(pc);
  asm volatile(
      "pushfw\n\t"
      "pushw %%es\n\t"
      "movw %%ss, %%bx\n\t"
      "movl %%esp, %%ecx\n\t"
      "cli\n\t"
      "movw %w0, %%ss\n\t"
      "movzwl %w1, %%esp\n\t"
      "int %2\n\t"
      "cli\n\t"
      "movw %%bx, %%ss\n\t"
      "movl %%ecx, %%esp\n\t"
      "popw %%es\n\t"
      "popfw"
      :
      : "r"(foreign.segment), "r"(static_cast<std::uint16_t>(foreign.top - below_top)), "i"(number)
      : "eax", "ebx", "ecx", "memory", "cc");
}

// Bytes of a frame that must come back as they were left.
template <std::size_t size>
struct FramePattern {
  std::array<std::uint8_t, size> bytes;

  FramePattern() {
    for (std::size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    asm volatile("" : : "r"(bytes.data()) : "memory");
  }
  bool intact() {
    asm volatile("" : : "r"(bytes.data()) : "memory");
    for (std::size_t i = 0; i < size; ++i) {
      if (bytes[i] != static_cast<std::uint8_t>(i * 7 + 1))
        return false;
    }
    return true;
  }
};

// Where the descending handler is entered, under the top of the other stack: below the frame
// the probe's own INT left there.
constexpr std::uint16_t nested_entry_below_top = 64;

// Frames of a handler that runs with interrupts enabled, within the reserve below the point
// where it enabled them.
[[gnu::noinline]] bool survives_entry_below_enable(Pc& pc) {
  FramePattern<150> pattern;
  interrupt_from_foreign_stack<returning_vector>(pc, nested_entry_below_top);
  return pattern.intact();
}

[[gnu::noinline]] void call_another_handler(Pc& pc) {
  Registers regs = call_registers(pc);
  interrupt(pc, returning_vector, regs);
}

// Frames deeper than that, above a call this handler made from further down: they may be live
// again whenever interrupts are enabled.
[[gnu::noinline]] bool survives_entry_above_call(Pc& pc) {
  FramePattern<260> pattern;
  call_another_handler(pc);
  interrupt_from_foreign_stack<returning_vector>(pc, nested_entry_below_top);
  return pattern.intact();
}

[[gnu::noinline]] bool frames_survive_with_interrupts_enabled(Pc& pc) {
  FramePattern<120> before_enabling;
  enable_interrupts(pc);
  const bool below_enable = survives_entry_below_enable(pc);
  const bool above_call = survives_entry_above_call(pc);
  disable_interrupts(pc);
  return before_enabling.intact() && below_enable && above_call;
}

bool check_own_frames(Pc& pc, Registers&) {
  own_record<Probe>(pc).frames_survived = frames_survive_with_interrupts_enabled(pc);
  return false;
}

// A handler entered from another stack while one of this program's handlers is half-way starts
// below that handler's frames.
bool frames_survive_foreign_entry(Pc& pc) {
  auto& p = own_record<Probe>(pc);
  p.frames_survived = false;
  interrupt_from_foreign_stack<descending_vector>(pc, 0);
  return p.frames_survived;
}

bool pixels_through_bios(Pc& pc) {
  constexpr std::uint8_t cga_four_colours = 0x04;
  set_video_mode(pc, cga_four_colours);
  write_pixel(pc, 0, 10, 20, 3);
  write_pixel(pc, 0, 11, 20, 2);
  const bool read_back = read_pixel(pc, 0, 10, 20) == 3 && read_pixel(pc, 0, 11, 20) == 2 &&
                         read_pixel(pc, 0, 12, 20) == 0 &&
                         get_video_mode(pc).mode == cga_four_colours;
  set_video_mode(pc, 0x03);
  return read_back;
}

bool far_memory(Pc& pc) {
  const FarPtr cell{0, display::colour_text_segment};
  write_word(pc, cell, 0x1E41);
  write_byte(pc, cell.plus(2), 'B');
  return read_word(pc, cell) == 0x1E41 && read_byte(pc, cell.plus(2)) == 'B' &&
         read_byte(pc, bios_data::video_mode) == 0x03;
}

bool constructors_ran(Pc&) {
  constexpr std::uint16_t int_20h = 0x20CD;
  return start_up_mark.value == int_20h;
}

bool library_helpers(Pc&) {
  std::array<std::uint8_t, 8> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
  std::copy_backward(bytes.begin(), bytes.begin() + 5, bytes.begin() + 7);  // overlapping
  constexpr std::array<std::uint8_t, 8> shifted = {1, 2, 1, 2, 3, 4, 5, 8};
  const std::array<std::uint8_t, 8> copy = bytes;
  return bytes == shifted && copy == shifted &&
         std::find(copy.begin(), copy.end(), 5) == copy.begin() + 6;
}

struct Check {
  bool (*run)(Pc&);
  const char* name;
};

constexpr std::array<Check, 11> checks = {{
    {handler_returns, "handler_returns"},
    {registers_survive, "registers_survive"},
    {handler_continues, "handler_continues"},
    {handler_calls_previous, "handler_calls_previous"},
    {ticks_on_own_stack, "ticks_on_own_stack"},
    {ticks_from_foreign_stack, "ticks_from_foreign_stack"},
    {frames_survive_foreign_entry, "frames_survive_foreign_entry"},
    {pixels_through_bios, "pixels_through_bios"},
    {far_memory, "far_memory"},
    {constructors_ran, "constructors_ran"},
    {library_helpers, "library_helpers"},
}};

void hook(Pc& pc, std::uint8_t number, Handler handler, Vector& previous) {
  previous = get_vector(pc, number);
  set_vector(pc, number, handler_vector(pc, handler, previous));
}

}  // namespace

int dos_program_main(Pc& pc) {
  use_program_data(pc, &probe);
  auto& p = own_record<Probe>(pc);
  p.code_segment = far_address(pc, &p).segment;
  constexpr char result_name[] = "PROBE.TXT";
  const DosResult created = create_file(pc, far_address(pc, result_name));
  if (!created.ok)
    return 1;
  p.handle = created.value;

  hook(pc, returning_vector, add_one, p.returning_previous);
  p.continuing_previous = p.calling_previous = get_vector(pc, returning_vector);
  set_vector(pc, continuing_vector,
             handler_vector(pc, add_ten_then_continue, p.continuing_previous));
  set_vector(pc, calling_vector, handler_vector(pc, call_then_add_hundred, p.calling_previous));
  hook(pc, timer_vector, count_tick, p.timer_previous);
  hook(pc, descending_vector, check_own_frames, p.descending_previous);

  for (const Check& check : checks)
    report(pc, check.run(pc), check.name);

  set_vector(pc, timer_vector, p.timer_previous);
  set_vector(pc, returning_vector, p.returning_previous);
  set_vector(pc, descending_vector, p.descending_previous);
  close_file(pc, p.handle);
  return 0;
}

}  // namespace huetrace
