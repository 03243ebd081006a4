// SPDX-License-Identifier: MIT
// The virtual PC: the machine behind platform/pc.h on Linux, and the host's handle on it.
//
// It is assembled from devices (memory, interrupt controller, keyboard controller, speaker, timer,
// display adapter, printer ports) and firmware (BIOS, DOS) in one explicit wiring step. Programs
// see it only as the opaque Pc of pc.h; host code (tests, front ends, the resident process) uses
// the host interface below to load programs, move time, type keys, watch the speaker and attach
// printers, files and displays.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/pc.h"
#include "platform/services.h"
#include "platform/virtual/private/bios.h"
#include "platform/virtual/private/clock.h"
#include "platform/virtual/private/dos.h"
#include "platform/virtual/private/handler_table.h"
#include "platform/virtual/private/keyboard_controller.h"
#include "platform/virtual/private/memory.h"
#include "platform/virtual/private/pic.h"
#include "platform/virtual/private/printer_ports.h"
#include "platform/virtual/private/speaker.h"
#include "platform/virtual/private/video_adapter.h"
#include "platform/virtual/private/video_bios.h"

namespace huetrace {

using vpc::ClockKind;
using vpc::SwappableAreaAnswer;

// A program waited for a key and none came within the machine's idle limit: the host's script of
// keys is used up. Thrown through the program's code to the host, which never happens on a PC.
class InputExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program asked the machine for something no PC could do (an INT to an address where no
// handler lives, a far address of memory outside its segment, ...): a fault in the program.
class MachineFault : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

struct MachineConfig {
  bool monochrome = false;  // equipment list, first video mode and CRT port of a mono adapter
  DosVersion dos_version{3, 30};
  // Whether DOS's code holds the compare instruction on its critical-error byte that installers
  // search for; an unfamiliar DOS has none.
  bool dos_critical_error_pattern = true;
  // How DOS answers the call for its swappable data area, the other way to that byte.
  SwappableAreaAnswer dos_swappable_area = SwappableAreaAnswer::like_dosbox;
  ClockKind clock = ClockKind::virtual_time;
  // Time of one pass of a one-instruction delay loop on the nominal processor.
  std::chrono::nanoseconds delay_pass = std::chrono::microseconds(1);
  // What the BIOS print call spends before it reports a time-out.
  std::chrono::nanoseconds printer_time_out = vpc::Timer::period();
  // Ticks a key wait may idle with no input before it throws InputExhausted: the end of a test's
  // script. None waits forever, as a machine that people type at should.
  std::optional<std::uint32_t> idle_tick_limit = 1000;
  // The host folder behind drive C:, the current directory of every program; empty: no files.
  std::filesystem::path dos_folder;
};

class Pc {
 public:
  explicit Pc(const MachineConfig& config = {});
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;
  ~Pc();

  // --- Programs -------------------------------------------------------------------------------

  // Loads a program the way DOS does: a memory block with its PSP (command tail, environment,
  // default DTA), its record value-initialised at PSP:0100, and makes it the current program.
  template <class Record>
  Record& start_program(std::string_view command_tail) {
    static_assert(std::is_trivially_copyable_v<Record>, "a program record is plain data");
    static_assert(sizeof(Record) <= max_record_bytes, "a program record fits its segment");
    static_assert(alignof(Record) <= vpc::Memory::alignment, "records sit on paragraphs");
    void* storage = load_program(sizeof(Record), command_tail);
    return *::new (storage) Record();
  }
  static constexpr std::size_t max_record_bytes = 0x10000 - 0x100;

  // How the last program ended (terminate or stay resident); nothing while it runs.
  const std::optional<ProgramEnd>& program_end() const { return dos_.program_end(); }
  std::uint16_t current_psp() const { return dos_.current_psp(); }
  std::optional<MemoryBlock> memory_block(std::uint16_t segment) const {
    return dos_.memory_block(segment);
  }

  // --- Time -----------------------------------------------------------------------------------

  std::chrono::nanoseconds now() const { return clock_.now(); }
  // A virtual clock is a number in memory and is read at every safe point, so tests stay exact.
  // A real clock costs about as much as a whole service call of a hundred instructions, so it is
  // read at every so many safe points, after every wait and after every interrupt served: a tick
  // is late by at most that much of the machine's work, a few microseconds.
  static constexpr unsigned safe_points_per_clock_read = 128;
  // The time at the last safe point that read the clock: free to ask, and on a real clock at
  // most a few safe points old.
  std::chrono::nanoseconds recent_time() const { return clock_reading_; }
  // The foreground program runs for this long: every timer tick that falls is delivered when
  // interrupts are enabled (with them disabled, ticks wait, and do not pile up). On a real
  // clock this takes that long: the resident machine's idle loop.
  void advance(std::chrono::nanoseconds duration);
  void advance_ticks(std::uint32_t ticks);

  // --- Keyboard and waits ---------------------------------------------------------------------

  // Bytes from the keyboard, each delivered as IRQ 1 with the byte at port 0x60, from the next
  // safe point on, each after the previous one was read.
  void queue_scan_codes(std::span<const std::uint8_t> bytes);
  // A keystroke straight into the BIOS keyboard buffer; false when the buffer is full.
  bool type_keystroke(std::uint8_t scan_code, std::uint8_t character);
  // Called at every step of every wait for input (BIOS key read, DOS character input): a
  // presenter redraws, a key source types keys or queues scan codes.
  void add_wait_hook(std::function<void(Pc&)> hook) { wait_hooks_.push_back(std::move(hook)); }
  // Called at every safe point that reads the clock (each one on a virtual clock, every few on a
  // real one: see safe_points_per_clock_read), before what is due there is delivered: a host
  // serves its callers or draws there while a program runs for long without waiting. It replaces
  // the one set before; a safe point inside it does not call it again.
  void on_safe_point(std::function<void(Pc&)> hook) { safe_point_hook_ = std::move(hook); }

  // --- Display, speaker, printers, standard output --------------------------------------------

  // Sets a video mode as int 10h AH=00h does, without going through the vector.
  void set_display_mode(std::uint8_t mode) { video_bios_.set_mode(mode); }
  const vpc::VideoMode& display_mode() const { return video_.mode(); }
  void set_pixel(std::uint8_t page, std::uint16_t x, std::uint16_t y, std::uint8_t colour) {
    video_.set_pixel(page, x, y, colour);
  }
  std::uint8_t pixel(std::uint8_t page, std::uint16_t x, std::uint16_t y) const {
    return video_.pixel(page, x, y);
  }
  void on_bell(std::function<void()> bell) { video_bios_.on_bell(std::move(bell)); }
  const std::vector<SpeakerWrite>& speaker_writes() const { return speaker_.writes(); }
  // Forgets the writes recorded so far (a player has taken them), keeping the record's room.
  void clear_speaker_writes() { speaker_.clear_writes(); }
  // Port 0 is LPT1. The sink stays the host's; it must outlive its attachment.
  void attach_printer(unsigned port, PrinterSink* sink) { printers_.attach(port, sink); }
  // Told of every byte a program offers to a printer port beyond LPT3.
  void on_missing_printer(std::function<void(unsigned port)> told) {
    printers_.on_missing_port(std::move(told));
  }
  // Where DOS handle 1 (and 2) writes go; without a callback, the process's standard output.
  void on_standard_output(std::function<void(std::span<const std::uint8_t>)> output) {
    dos_.on_standard_output(std::move(output));
  }
  // Writes to files stop short (a full disk) after this many more bytes; nothing: no limit.
  void limit_disk_space(std::optional<std::uint64_t> bytes) { dos_.limit_disk_space(bytes); }

  // --- Processor state ------------------------------------------------------------------------

  bool interrupts_enabled() const { return interrupts_enabled_; }
  FarPtr stack() const { return stack_; }

  // --- The primitives of platform/pc.h --------------------------------------------------------

  void interrupt(std::uint8_t number, Registers& regs) {
    safe_point();
    const Vector handler = vector(number);
    const BootVector& boot = boot_vectors_[number];
    if (handler == boot.vector)
      serve_firmware(boot.routine, regs);
    else
      enter(handler, regs);
  }
  void call_as_interrupt(Vector handler, Registers& regs);
  Vector handler_vector(Handler handler, const Vector& previous);
  void* program_data();
  FarPtr far_address(const void* inside_program_data);
  std::uint16_t program_segment() const {
    if (code_owner_ == 0)
      no_program_running();
    return code_owner_;
  }
  std::uint8_t in_byte(std::uint16_t port);
  void out_byte(std::uint16_t port, std::uint8_t value);
  void disable_interrupts() { interrupts_enabled_ = false; }
  void enable_interrupts() { interrupts_enabled_ = true; }
  // An explicit poll wants what is due now: it reads the clock.
  void poll_interrupts() { safe_point_after_wait(); }
  void delay_loop(std::uint16_t passes);
  FarPtr switch_stack(FarPtr top);

  vpc::Memory& memory() { return memory_; }
  const vpc::Memory& memory() const { return memory_; }

  // --- For the firmware -----------------------------------------------------------------------

  // One step of a wait for input: asks the wait hooks, and unless they brought input, lets one
  // timer tick pass. Throws InputExhausted after the idle limit.
  void wait_for_input(std::uint32_t& idle_ticks);
  // Machine time passes (a BIOS time-out): ticks are delivered as they fall.
  void spend(std::chrono::nanoseconds duration);

 private:
  void* load_program(std::size_t record_bytes, std::string_view command_tail);
  [[noreturn]] static void no_program_running();
  Vector vector(std::uint8_t number) const {
    // The table is the first kilobyte: a slot never wraps.
    const std::uint8_t* slot = memory_.low_bytes() + number * 4;
    return Vector{FarPtr{make_word(slot[1], slot[0]), make_word(slot[3], slot[2])}};
  }
  // Runs the chain behind `handler` with interrupts disabled, restoring the flag afterwards.
  void enter(Vector handler, Registers& regs);
  // The same for a firmware routine, which chains to nothing.
  void serve_firmware(const vpc::FirmwareRoutine& routine, Registers& regs);
  // Notes where each vector leads once the firmware has filled the table.
  void note_boot_vectors();
  // A safe point: ticks that fell and keyboard bytes become requests, and while interrupts are
  // enabled every deliverable request is served. Every service call passes one, so the case
  // where nothing is due costs a count and a test.
  void safe_point() {
    if (--safe_points_to_clock_read_ == 0 || attention_)
      serve_safe_point();
  }
  void serve_safe_point();
  // The next safe point reads the clock.
  void read_clock_next() { safe_points_to_clock_read_ = 1; }
  // Starts the count to the next safe point that reads the clock.
  void count_safe_points_to_clock_read();
  // A safe point after the machine waited until a time: the clock is read there.
  void safe_point_after_wait() {
    read_clock_next();
    safe_point();
  }
  void raise_due_requests(bool read_clock);
  void spend_until(std::chrono::nanoseconds when);

  MachineConfig config_;
  // Devices.
  vpc::Memory memory_;
  vpc::Clock clock_;
  vpc::Timer timer_;
  vpc::Pic pic_;
  vpc::KeyboardController keyboard_;
  vpc::Speaker speaker_;
  vpc::VideoAdapter video_;
  vpc::PrinterPorts printers_;
  // Processor state.
  bool interrupts_enabled_ = true;
  FarPtr stack_{};
  std::uint16_t code_owner_ = 0;  // PSP of the program whose code runs: the CS of a real PC
  // Firmware and the handlers the vector table can lead to.
  vpc::HandlerTable handlers_;
  vpc::VideoBios video_bios_;
  vpc::Bios bios_;
  vpc::Dos dos_;
  // Each vector as the firmware left it and the routine at that address. The firmware's routines
  // never move after the wiring step, so a vector that still holds its boot address leads to that
  // routine: the call reads the vector as always and skips looking the address up. A vector a
  // program changed, to its own handler or to any other address, is looked up as ever.
  struct BootVector {
    Vector vector;
    vpc::FirmwareRoutine routine;
  };
  std::array<BootVector, 256> boot_vectors_{};
  std::vector<std::function<void(Pc&)>> wait_hooks_;
  std::function<void(Pc&)> safe_point_hook_;
  bool in_safe_point_hook_ = false;
  std::uint64_t input_serial_ = 0;  // counts arriving input, so a wait step sees what hooks brought
  unsigned safe_points_to_clock_read_ = 1;  // counts down to the safe point that reads it
  // Something besides the clock wants the next safe point: a request or a keyboard byte.
  bool attention_ = false;
  std::chrono::nanoseconds clock_reading_{0};  // the machine's time when the clock was last read
};

}  // namespace huetrace
