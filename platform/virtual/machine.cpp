// SPDX-License-Identifier: MIT
#include "platform/virtual/machine.h"

#include <string>

#include "platform/pc_layout.h"
#include "platform/virtual/private/bios_data.h"

namespace huetrace {

namespace {

constexpr std::uint16_t program_record_offset = 0x100;  // behind the PSP, as a .COM program

// Puts a value back when the scope ends, however it ends: a host exception thrown through a
// handler must leave the machine as consistent as an IRET would.
template <class T>
class Restore {
 public:
  Restore(T& place, T value) : place_(place), value_(value) {}
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;
  ~Restore() { place_ = value_; }

 private:
  T& place_;
  T value_;
};

std::string hex_address(FarPtr at) {
  constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint16_t word : {at.segment, at.offset}) {
    if (!text.empty())
      text += ':';
    for (int shift = 12; shift >= 0; shift -= 4)
      text += digits[(word >> shift) & 0xF];
  }
  return text;
}

// Out of line: the interrupt path stays short.
[[noreturn, gnu::cold, gnu::noinline]] void no_handler_at(FarPtr at) {
  throw MachineFault("an interrupt went to " + hex_address(at) + ", where no handler lives");
}

}  // namespace

Pc::Pc(const MachineConfig& config)
    : config_(config),
      clock_(config.clock),
      video_bios_(memory_, video_),
      bios_(*this, memory_, printers_, vpc::BiosConfig{config.monochrome, config.printer_time_out}),
      dos_(*this, memory_,
           vpc::DosConfig{config.dos_version, config.dos_critical_error_pattern,
                          config.dos_swappable_area, config.dos_folder}) {
  // The wiring step: the firmware fills the vector table as a PC boots, the BIOS first and DOS
  // over it, and the BIOS sets the video mode that the equipment list names.
  bios_.install(handlers_);
  video_bios_.install(handlers_);
  dos_.install(handlers_);
  video_bios_.set_mode(config.monochrome ? 0x07 : 0x03);
  note_boot_vectors();
}

void Pc::note_boot_vectors() {
  for (unsigned number = 0; number < boot_vectors_.size(); ++number) {
    const Vector at = vector(static_cast<std::uint8_t>(number));
    const vpc::HandlerTable::Target target = handlers_.find(at.address);
    if (target.firmware == nullptr)
      throw std::logic_error("the firmware left a vector that leads to none of its routines");
    boot_vectors_[number] = BootVector{at, *target.firmware};
  }
}

Pc::~Pc() = default;

void* Pc::load_program(std::size_t record_bytes, std::string_view command_tail) {
  code_owner_ = dos_.load_program(record_bytes, command_tail);
  return memory_.host_pointer(FarPtr{program_record_offset, code_owner_});
}

// --- Time -------------------------------------------------------------------------------------

void Pc::advance(std::chrono::nanoseconds duration) {
  spend(duration);
}

void Pc::advance_ticks(std::uint32_t ticks) {
  for (std::uint32_t i = 0; i < ticks; ++i)
    spend_until(timer_.next_tick_time());
}

void Pc::spend(std::chrono::nanoseconds duration) {
  spend_until(clock_.now() + duration);
}

// Nothing here needs the microsecond (the delay loop, which times the speaker, does): the waits
// sleep, so an idle machine costs the host next to nothing.
void Pc::spend_until(std::chrono::nanoseconds when) {
  while (timer_.next_tick_time() <= when) {
    clock_.sleep_until(timer_.next_tick_time());
    safe_point_after_wait();
  }
  clock_.sleep_until(when);
  safe_point_after_wait();
}

void Pc::delay_loop(std::uint16_t passes) {
  clock_.wait_until(clock_.now() + passes * config_.delay_pass);
  safe_point_after_wait();
}

// --- Keyboard and waits -----------------------------------------------------------------------

void Pc::queue_scan_codes(std::span<const std::uint8_t> bytes) {
  keyboard_.queue(bytes);
  ++input_serial_;
  // Ticks that fell before the bytes came are raised before them.
  read_clock_next();
  attention_ = true;
}

bool Pc::type_keystroke(std::uint8_t scan_code, std::uint8_t character) {
  ++input_serial_;
  return bios_.put_keystroke(scan_code, character);
}

void Pc::wait_for_input(std::uint32_t& idle_ticks) {
  const std::uint64_t before = input_serial_;
  // By index: a hook may add another.
  for (std::size_t i = 0; i < wait_hooks_.size(); ++i)
    wait_hooks_[i](*this);
  if (input_serial_ != before) {
    safe_point();
    return;
  }
  if (config_.idle_tick_limit && idle_ticks >= *config_.idle_tick_limit) {
    throw InputExhausted("a program waited for input for " + std::to_string(idle_ticks) +
                         " ticks and none came");
  }
  ++idle_ticks;
  spend_until(timer_.next_tick_time());
}

// --- Interrupts -------------------------------------------------------------------------------

void Pc::call_as_interrupt(Vector handler, Registers& regs) {
  enter(handler, regs);
}

void Pc::serve_firmware(const vpc::FirmwareRoutine& routine, Registers& regs) {
  const Restore<bool> restore(interrupts_enabled_, interrupts_enabled_);
  interrupts_enabled_ = false;
  routine(regs);
}

void Pc::enter(Vector handler, Registers& regs) {
  const Restore<bool> restore(interrupts_enabled_, interrupts_enabled_);
  interrupts_enabled_ = false;
  for (Vector at = handler;;) {
    const vpc::HandlerTable::Target target = handlers_.find(at.address);
    if (target.firmware != nullptr) {
      (*target.firmware)(regs);
      return;
    }
    if (target.program == nullptr)
      no_handler_at(at.address);
    bool jump = false;
    {
      const Restore<std::uint16_t> restore_owner(code_owner_, code_owner_);
      code_owner_ = target.program->owner;
      jump = target.program->function(*this, regs);
    }
    if (!jump)
      return;
    at = *target.program->previous;
  }
}

Vector Pc::handler_vector(Handler handler, const Vector& previous) {
  if (code_owner_ == 0)
    throw MachineFault("a handler needs a running program to own it");
  return handlers_.add_program_handler(vpc::ProgramHandler{handler, code_owner_, &previous});
}

void Pc::count_safe_points_to_clock_read() {
  safe_points_to_clock_read_ =
      clock_.kind() == ClockKind::virtual_time ? 1 : safe_points_per_clock_read;
}

void Pc::raise_due_requests(bool read_clock) {
  if (read_clock) {
    clock_reading_ = clock_.now();
    count_safe_points_to_clock_read();
    while (timer_.next_tick_time() <= clock_reading_) {
      timer_.take_tick();
      pic_.request(vpc::irq::timer);
    }
  }
  if (!pic_.requested(vpc::irq::keyboard) && !pic_.in_service(vpc::irq::keyboard) &&
      keyboard_.latch_next()) {
    pic_.request(vpc::irq::keyboard);
  }
}

void Pc::serve_safe_point() {
  const bool read_clock = safe_points_to_clock_read_ == 0;
  if (read_clock)
    count_safe_points_to_clock_read();  // the hook's own safe points count on from here
  if (read_clock && safe_point_hook_ && !in_safe_point_hook_) {
    const Restore<bool> restore(in_safe_point_hook_, false);
    in_safe_point_hook_ = true;
    safe_point_hook_(*this);
  }
  raise_due_requests(read_clock);
  while (interrupts_enabled_) {
    const auto line = pic_.next_deliverable();
    if (!line)
      break;
    pic_.acknowledge(*line);
    // The handler runs on the stack that was in use when the interrupt came.
    Registers regs;
    regs.ss = stack_.segment;
    regs.sp = stack_.offset;
    regs.flags = cpu_flag::interrupt_enable;
    enter(vector(static_cast<std::uint8_t>(vpc::first_irq_vector + *line)), regs);
    // The handler may have run for long (a whole dump): what fell meanwhile comes next.
    raise_due_requests(true);
  }
  attention_ = pic_.any_requested() || keyboard_.has_waiting();
}

FarPtr Pc::switch_stack(FarPtr top) {
  const FarPtr previous = stack_;
  stack_ = top;
  return previous;
}

// --- Program memory ---------------------------------------------------------------------------

void Pc::no_program_running() {
  throw MachineFault("no program is running");
}

void* Pc::program_data() {
  if (code_owner_ == 0)
    no_program_running();
  return memory_.host_pointer(FarPtr{program_record_offset, code_owner_});
}

FarPtr Pc::far_address(const void* inside_program_data) {
  if (code_owner_ == 0)
    no_program_running();
  const std::uint32_t base = std::uint32_t{code_owner_} * 16;
  if (!memory_.contains(inside_program_data) || memory_.linear_of(inside_program_data) < base ||
      memory_.linear_of(inside_program_data) - base > 0xFFFF) {
    throw MachineFault("a far address was asked of memory outside the program's segment");
  }
  return FarPtr{static_cast<std::uint16_t>(memory_.linear_of(inside_program_data) - base),
                code_owner_};
}

// --- Ports ------------------------------------------------------------------------------------

std::uint8_t Pc::in_byte(std::uint16_t port) {
  if (port == port::pic_command)
    return pic_.read_status();
  if (port == port::keyboard_data)
    return keyboard_.read_data();
  if (port == port::speaker)
    return speaker_.read();
  const auto status_port = [](std::uint16_t crt_port) {
    return static_cast<std::uint16_t>(crt_port + display::crt_status_offset);
  };
  // A monochrome adapter also answers at its own status port after a colour mode was asked of it.
  if (port == status_port(memory_.read_word(vpc::bios_area::crt_controller_port)) ||
      (config_.monochrome && port == status_port(vpc::bios_area::mono_crt_port))) {
    return video_.read_status();
  }
  return 0xFF;  // nothing answers: the bus floats high
}

void Pc::out_byte(std::uint16_t port, std::uint8_t value) {
  if (port == port::pic_command)
    pic_.write_command(value);
  if (port == port::speaker)
    speaker_.write(clock_.now(), value);
}

}  // namespace huetrace
