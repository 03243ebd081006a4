// SPDX-License-Identifier: MIT
#include "pc/htlpt/resident/file_printer.h"

#include <algorithm>

#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace {
namespace {

namespace printer_function {
constexpr std::uint8_t print = 0x00;
}

constexpr std::uint8_t busy = printer_status::time_out | printer_status::selected;

constexpr std::uint8_t critical_error_vector = 0x24;
// Critical-error handler answers: fail the call (DOS 3 and later) or ignore the error (DOS 2).
constexpr std::uint8_t fail_the_call = 3;
constexpr std::uint8_t ignore_the_error = 0;

// After a failed append (a full disk, a drive not ready), about a second before the next.
constexpr std::uint8_t ticks_between_retries = 18;
// Delay-loop passes between two readings of the tick count while the printer is busy.
constexpr std::uint16_t tick_poll_passes = 1000;
// Readings before a wait gives up on a tick that never comes (interrupts masked elsewhere).
constexpr std::uint16_t most_tick_polls = 0xFFFF;

bool critical_error_stub(Pc& pc, Registers& regs) {
  regs.set_al(own_record<FilePrinter>(pc).dos3 ? fail_the_call : ignore_the_error);
  return false;
}

void take_dos_context(Pc& pc, FilePrinter& printer) {
  AppendContext& saved = printer.saved;
  if (printer.dos3) {
    saved.extended_error = get_extended_error(pc);
    saved.extended_error.ds = far_address(pc, &printer).segment;
  }
  saved.break_state = get_break_state(pc);
  set_break_state(pc, 0);
  saved.critical_error_vector = get_vector(pc, critical_error_vector);
  set_vector(pc, critical_error_vector,
             handler_vector(pc, critical_error_stub, saved.critical_error_vector));
  saved.psp = get_psp(pc);
  set_psp(pc, printer.own_psp);  // the handle is opened in the file printer's own table
}

void give_dos_context_back(Pc& pc, FilePrinter& printer) {
  const AppendContext& saved = printer.saved;
  set_psp(pc, saved.psp);
  set_vector(pc, critical_error_vector, saved.critical_error_vector);
  set_break_state(pc, saved.break_state);
  if (printer.dos3)
    set_extended_error(pc, far_address(pc, &saved.extended_error));
}

// The first `count` bytes of the buffer at the end of the file; how many went in.
std::uint16_t append_to_file(Pc& pc, FilePrinter& printer, std::uint16_t count) {
  const DosResult opened = open_or_create(pc, far_address(pc, printer.file_path.data()));
  if (!opened.ok)
    return 0;
  std::uint16_t written = 0;
  if (seek_to_end(pc, opened.value).ok) {
    const DosResult wrote =
        write_file(pc, opened.value, far_address(pc, printer.buffer.data()), count);
    if (wrote.ok)
      written = wrote.value;
  }
  // Only a close puts the file's new length into the directory.
  if (!close_file(pc, opened.value).ok)
    written = 0;
  return written;
}

// Takes the first `count` bytes out of the buffer; bytes put in meanwhile move up.
void drop_written(Pc& pc, FilePrinter& printer, std::uint16_t count) {
  disable_interrupts(pc);
  std::copy(printer.buffer.begin() + count, printer.buffer.begin() + printer.count,
            printer.buffer.begin());
  printer.count = static_cast<std::uint16_t>(printer.count - count);
  enable_interrupts(pc);
}

// Waits for the next timer tick, with interrupts enabled so that the tick can append.
void wait_for_tick(Pc& pc) {
  enable_interrupts(pc);
  const std::uint16_t start = read_word(pc, bios_data::tick_count_low);
  for (std::uint16_t poll = 0;
       poll < most_tick_polls && read_word(pc, bios_data::tick_count_low) == start; ++poll) {
    delay_loop(pc, tick_poll_passes);
  }
}

void keep_byte(FilePrinter& printer, std::uint8_t byte) {
  printer.buffer[printer.count] = byte;
  ++printer.count;
}

bool hardware_interrupt_in_service(Pc& pc) {
  out_byte(pc, port::pic_command, pic::read_in_service);
  return in_byte(pc, port::pic_command) != 0;
}

}  // namespace

std::uint8_t take_byte(Pc& pc, FilePrinter& printer, std::uint8_t byte) {
  if (printer.count < printer.buffer.size() || append_buffered_bytes(pc, printer) ||
      printer.count < printer.buffer.size()) {
    keep_byte(printer, byte);
    return printer_ready;
  }
  // A busy printer: the caller offers the byte again, as long as it is patient.
  wait_for_tick(pc);
  disable_interrupts(pc);
  if (printer.count < printer.buffer.size()) {
    keep_byte(printer, byte);
    return printer_ready;
  }
  return busy;
}

DosResult open_or_create(Pc& pc, FarPtr path) {
  constexpr std::uint8_t open_for_writing = 0x01;
  constexpr std::uint16_t file_not_found = 2;
  const DosResult opened = open_file(pc, path, open_for_writing);
  if (!opened.ok && opened.value == file_not_found)
    return create_file(pc, path);
  return opened;
}

bool append_buffered_bytes(Pc& pc, FilePrinter& printer) {
  disable_interrupts(pc);
  if ((printer.state & file_printer_state::writing) != 0 || !dos_is_free(pc, printer.dos_flags)) {
    return printer.count == 0;
  }
  set_bits_indivisibly(printer.state, file_printer_state::writing);
  const std::uint16_t count = printer.count;
  enable_interrupts(pc);
  take_dos_context(pc, printer);
  const std::uint16_t written = append_to_file(pc, printer, count);
  give_dos_context_back(pc, printer);
  drop_written(pc, printer, written);
  if (written < count) {
    set_bits_indivisibly(printer.state, file_printer_state::write_failed);
  } else {
    clear_bits_indivisibly(printer.state, file_printer_state::write_failed);
  }
  clear_bits_indivisibly(printer.state, file_printer_state::writing);
  return written == count;
}

bool file_printer_hook(Pc& pc, Registers& regs) {
  auto& printer = own_record<FilePrinter>(pc);
  if (regs.dx != printer.port)
    return true;
  // Every other function (initialise, status, ...) is answered too: no BIOS behind this one
  // has a printer on the port.
  regs.set_ah(regs.ah() == printer_function::print ? take_byte(pc, printer, regs.al())
                                                   : printer_ready);
  return false;
}

bool file_printer_tick(Pc& pc, Registers& regs) {
  auto& printer = own_record<FilePrinter>(pc);
  Registers chained = regs;
  call_as_interrupt(pc, printer.previous.timer, chained);
  if (printer.count == 0 || hardware_interrupt_in_service(pc))
    return false;
  if ((printer.state & file_printer_state::write_failed) != 0) {
    if (printer.retry_ticks == 0)
      printer.retry_ticks = ticks_between_retries;
    if (--printer.retry_ticks != 0)
      return false;
  }
  append_buffered_bytes(pc, printer);
  return false;
}

}  // namespace huetrace
