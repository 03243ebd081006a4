// SPDX-License-Identifier: MIT
#include "pc/htlpt/resident/dos_printing.h"

#include <array>

#include "pc/common/dos/dos_names.h"
#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace {
namespace {

constexpr std::uint8_t no_system_file = psp::unused_handle;
constexpr std::uint16_t dos_path_capacity = 128;
// About 30 seconds of ticks: as long as a patient program waits for a busy printer.
constexpr std::uint16_t busy_printer_patience_ticks = 546;
// What AH=44h answers for the printer: a device whose input has not ended, ready for output.
constexpr std::uint16_t printer_device_information =
    device_information::device | device_information::not_end_of_input;
constexpr std::uint8_t not_ready = 0x00;
constexpr std::uint8_t ready = 0xFF;

// The system file that the current program's `handle` stands for, or no_system_file.
std::uint8_t system_file_of(Pc& pc, const FilePrinter& printer, std::uint16_t handle) {
  const std::uint16_t program = get_psp(pc);
  std::uint16_t count = psp::dos2_handle_count;
  FarPtr table{psp::handle_table, program};
  if (printer.dos3) {
    count = read_word(pc, FarPtr{psp::handle_count, program});
    table = FarPtr{read_word(pc, FarPtr{psp::handle_table_pointer, program}),
                   read_word(pc, FarPtr{psp::handle_table_pointer + 2, program})};
  }
  return handle < count ? read_byte(pc, table.plus(handle)) : no_system_file;
}

bool marked(const FilePrinter& printer, std::uint8_t file) {
  return ((printer.printer_files[file / 8] >> (file % 8)) & 1) != 0;
}

void mark(FilePrinter& printer, std::uint8_t file, bool is_printer) {
  const auto bit = static_cast<std::uint8_t>(1 << (file % 8));
  std::uint8_t& byte = printer.printer_files[file / 8];
  byte = static_cast<std::uint8_t>(is_printer ? byte | bit : byte & ~bit);
}

// The standard printer handle prints on LPT1 also where the program has none (DOSBox's).
bool handle_prints(Pc& pc, const FilePrinter& printer, std::uint16_t handle) {
  const std::uint8_t file = system_file_of(pc, printer, handle);
  if (file == no_system_file)
    return handle == standard_printer && printer.port == 0;
  return marked(printer, file);
}

// One byte into the printer, waiting while its buffer stays full; false when it never took it.
bool print_patiently(Pc& pc, FilePrinter& printer, std::uint8_t byte) {
  for (std::uint16_t tick = 0; tick < busy_printer_patience_ticks; ++tick) {
    disable_interrupts(pc);
    const bool taken = take_byte(pc, printer, byte) == printer_ready;
    enable_interrupts(pc);
    if (taken)
      return true;
  }
  return false;
}

std::uint16_t print_bytes(Pc& pc, FilePrinter& printer, FarPtr from, std::uint16_t count) {
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!print_patiently(pc, printer, read_byte(pc, from.plus(i))))
      return i;
  }
  return count;
}

// The AH=44h questions a program asks of a printer handle before it prints.
bool is_printer_question(std::uint8_t subfunction) {
  return subfunction == dos_subfunction::device_information ||
         subfunction == dos_subfunction::set_device_information ||
         subfunction == dos_subfunction::input_status ||
         subfunction == dos_subfunction::output_status;
}

void answer_as_printer(Registers& regs) {
  switch (regs.al()) {
    case dos_subfunction::device_information:
      regs.dx = printer_device_information;
      break;
    case dos_subfunction::set_device_information:
      break;
    case dos_subfunction::input_status:
      regs.set_al(not_ready);
      break;
    default:  // output status
      regs.set_al(ready);
      break;
  }
  regs.set_carry(false);
}

// An open or create (its name at `name`), passed on to DOS with the NUL device in place of the
// printer; the system file it gives is marked as the printer or not.
void open_noting_printer(Pc& pc, FilePrinter& printer, Registers& regs, FarPtr name,
                         bool name_in_si) {
  const bool is_printer = names_printer_of_port(pc, name, printer.port);
  Registers call = regs;
  if (is_printer) {
    const FarPtr null_device = far_address(pc, printer.null_device.data());
    call.ds = null_device.segment;
    (name_in_si ? call.si : call.dx) = null_device.offset;
  }
  call_as_interrupt(pc, printer.previous.dos, call);
  // DOS gives the name's registers back as they were.
  call.ds = regs.ds;
  call.si = regs.si;
  call.dx = regs.dx;
  regs = call;
  if (regs.carry())
    return;
  if (const std::uint8_t file = system_file_of(pc, printer, regs.ax); file != no_system_file)
    mark(printer, file, is_printer);
}

}  // namespace

bool names_printer_of_port(Pc& pc, FarPtr name, std::uint8_t port) {
  // A device is named by the last part of a name, before its extension; DOS ignores the rest.
  std::array<char, 5> base = {};  // one letter more than a device name, to tell longer names
  std::uint8_t length = 0;
  bool in_extension = false;
  for (std::uint16_t i = 0; i < dos_path_capacity; ++i) {
    const auto c = static_cast<char>(read_byte(pc, name.plus(i)));
    if (c == 0)
      break;
    if (c == '\\' || c == '/' || c == ':') {
      length = 0;
      in_extension = false;
    } else if (c == '.') {
      in_extension = true;
    } else if (!in_extension && length < base.size()) {
      base[length++] = c;
    }
  }
  while (length > 0 && base[length - 1] == ' ')
    --length;
  return printer_port_named(std::span<const char>(base.data(), length), true) == port;
}

void mark_standard_printer(Pc& pc, FilePrinter& printer) {
  if (printer.port != 0)
    return;
  const std::uint8_t file = system_file_of(pc, printer, standard_printer);
  if (file != no_system_file && is_device(pc, standard_printer))
    mark(printer, file, true);
}

bool file_printer_dos_hook(Pc& pc, Registers& regs) {
  auto& printer = own_record<FilePrinter>(pc);
  switch (regs.ah()) {
    case dos_function::print_character:
      if (printer.port != 0)
        return true;
      print_patiently(pc, printer, regs.dl());
      return false;
    case dos_function::write_file:
      if (!handle_prints(pc, printer, regs.bx))
        return true;
      regs.ax = print_bytes(pc, printer, regs.ds_dx(), regs.cx);
      regs.set_carry(false);
      return false;
    case dos_function::device_control:
      if (!is_printer_question(regs.al()) || !handle_prints(pc, printer, regs.bx))
        return true;
      answer_as_printer(regs);
      return false;
    case dos_function::create_file:
    case dos_function::open_file:
    case dos_function::create_new_file:
      open_noting_printer(pc, printer, regs, regs.ds_dx(), false);
      return false;
    case dos_function::extended_open:
      open_noting_printer(pc, printer, regs, regs.ds_si(), true);
      return false;
    default:
      return true;
  }
}

}  // namespace huetrace
