// SPDX-License-Identifier: MIT
// Typed BIOS and DOS services. Each builds the registers of its call and issues the interrupt, so
// every hook in the chain (HT's own included) sees it exactly as a PC program would make it.
// Register-level code outside this file appears only where a register contract is the subject.
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "platform/pc_layout.h"

namespace huetrace {

template <class Record>
Record& own_record(Pc& pc) {
  return *static_cast<Record*>(program_data(pc));
}

// Registers for a call made by the running program: DS and ES address its own data.
inline Registers call_registers(Pc& pc) {
  Registers regs;
  regs.ds = regs.es = program_segment(pc);
  return regs;
}

inline void copy_from_far(Pc& pc, void* to, FarPtr from, std::uint16_t count) {
  auto* bytes = static_cast<std::uint8_t*>(to);
  for (std::uint16_t i = 0; i < count; ++i)
    bytes[i] = read_byte(pc, from.plus(i));
}
inline void copy_to_far(Pc& pc, FarPtr to, const void* from, std::uint16_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(from);
  for (std::uint16_t i = 0; i < count; ++i)
    write_byte(pc, to.plus(i), bytes[i]);
}

// --- Video BIOS (int 10h) ----------------------------------------------------------------------

struct VideoState {
  std::uint8_t mode = 0;     // as the BIOS reports it, bit 7 included
  std::uint8_t columns = 0;  // characters per row
  std::uint8_t page = 0;     // active display page
};

inline VideoState get_video_mode(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.set_ah(0x0F);
  interrupt(pc, 0x10, regs);
  return VideoState{regs.al(), regs.ah(), regs.bh()};
}

inline void set_video_mode(Pc& pc, std::uint8_t mode) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(0x00, mode);
  interrupt(pc, 0x10, regs);
}

inline void set_cursor_shape(Pc& pc, std::uint8_t start_line, std::uint8_t end_line) {
  Registers regs = call_registers(pc);
  regs.set_ah(0x01);
  regs.cx = make_word(start_line, end_line);
  interrupt(pc, 0x10, regs);
}

inline void set_cursor_position(Pc& pc, std::uint8_t page, std::uint8_t column, std::uint8_t row) {
  Registers regs = call_registers(pc);
  regs.set_ah(0x02);
  regs.set_bh(page);
  regs.dx = make_word(row, column);
  interrupt(pc, 0x10, regs);
}

// A window of the text screen, inclusive corners.
struct TextWindow {
  std::uint8_t top = 0, left = 0, bottom = 24, right = 79;
};

// Scrolls the window up (or down) by `lines`; 0 lines blanks it. New lines get `attribute`.
inline void scroll_window(Pc& pc, bool up, std::uint8_t lines, std::uint8_t attribute,
                          TextWindow window) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(up ? 0x06 : 0x07, lines);
  regs.set_bh(attribute);
  regs.cx = make_word(window.top, window.left);
  regs.dx = make_word(window.bottom, window.right);
  interrupt(pc, 0x10, regs);
}

inline void write_pixel(Pc& pc, std::uint8_t page, std::uint16_t column, std::uint16_t row,
                        std::uint8_t colour) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(0x0C, colour);
  regs.set_bh(page);
  regs.cx = column;
  regs.dx = row;
  interrupt(pc, 0x10, regs);
}

inline std::uint8_t read_pixel(Pc& pc, std::uint8_t page, std::uint16_t column, std::uint16_t row) {
  Registers regs = call_registers(pc);
  regs.set_ah(0x0D);
  regs.set_bh(page);
  regs.cx = column;
  regs.dx = row;
  interrupt(pc, 0x10, regs);
  return regs.al();
}

inline void teletype_output(Pc& pc, std::uint8_t character) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(0x0E, character);
  interrupt(pc, 0x10, regs);
}

// --- Other BIOS services -----------------------------------------------------------------------

inline std::uint16_t equipment_list(Pc& pc) {
  Registers regs = call_registers(pc);
  interrupt(pc, 0x11, regs);
  return regs.ax;
}

struct Keystroke {
  bool available = false;
  std::uint8_t scan_code = 0;
  std::uint8_t character = 0;
};

// int 16h AH=00h (or 10h): waits for a key and removes it from the buffer.
inline Keystroke read_keystroke(Pc& pc, bool extended = false) {
  Registers regs = call_registers(pc);
  regs.set_ah(extended ? 0x10 : 0x00);
  interrupt(pc, 0x16, regs);
  return Keystroke{true, regs.ah(), regs.al()};
}

// int 16h AH=01h (or 11h): the next key without removing it; not available when ZF is set.
inline Keystroke check_keystroke(Pc& pc, bool extended = false) {
  Registers regs = call_registers(pc);
  regs.set_ah(extended ? 0x11 : 0x01);
  interrupt(pc, 0x16, regs);
  return Keystroke{!regs.zero(), regs.ah(), regs.al()};
}

// int 17h AH=00h: hands one byte to printer `port` (0 = LPT1) and returns the status byte.
inline std::uint8_t print_character(Pc& pc, std::uint16_t port, std::uint8_t byte) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(0x00, byte);
  regs.dx = port;
  interrupt(pc, 0x17, regs);
  return regs.ah();
}

// int 1Ah AH=00h: ticks since midnight.
inline std::uint32_t tick_count(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.set_ah(0x00);
  interrupt(pc, 0x1A, regs);
  return static_cast<std::uint32_t>(regs.cx) << 16 | regs.dx;
}

// --- DOS (int 21h, 20h, 28h) -------------------------------------------------------------------

// The int 21h functions, by their number in AH; the virtual DOS serves them by the same names.
namespace dos_function {
inline constexpr std::uint8_t print_character = 0x05;
inline constexpr std::uint8_t read_character_no_echo = 0x07;
inline constexpr std::uint8_t set_dta = 0x1A;
inline constexpr std::uint8_t set_vector = 0x25;
inline constexpr std::uint8_t get_dta = 0x2F;
inline constexpr std::uint8_t version = 0x30;
inline constexpr std::uint8_t stay_resident = 0x31;
inline constexpr std::uint8_t break_state = 0x33;  // AL: get_break_state or set_break_state
inline constexpr std::uint8_t indos_address = 0x34;
inline constexpr std::uint8_t get_vector = 0x35;
inline constexpr std::uint8_t create_file = 0x3C;
inline constexpr std::uint8_t open_file = 0x3D;
inline constexpr std::uint8_t close_file = 0x3E;
inline constexpr std::uint8_t read_file = 0x3F;
inline constexpr std::uint8_t write_file = 0x40;
inline constexpr std::uint8_t seek_file = 0x42;       // AL: the origin, seek_from_end and others
inline constexpr std::uint8_t device_control = 0x44;  // AL: device_information
inline constexpr std::uint8_t free_memory = 0x49;
inline constexpr std::uint8_t terminate = 0x4C;
inline constexpr std::uint8_t set_psp = 0x50;
inline constexpr std::uint8_t get_psp = 0x51;
inline constexpr std::uint8_t create_new_file = 0x5B;
inline constexpr std::uint8_t extended_error = 0x59;
inline constexpr std::uint8_t server_call = 0x5D;  // AL: swappable_data_area, set_extended_error
inline constexpr std::uint8_t full_path_name = 0x60;
inline constexpr std::uint8_t extended_open = 0x6C;  // the name at DS:SI
}  // namespace dos_function

// The subfunctions in AL of the functions above that have them.
namespace dos_subfunction {
inline constexpr std::uint8_t get_break_state = 0x00;
inline constexpr std::uint8_t set_break_state = 0x01;
inline constexpr std::uint8_t swappable_data_area = 0x06;
inline constexpr std::uint8_t set_extended_error = 0x0A;
inline constexpr std::uint8_t seek_from_end = 0x02;
inline constexpr std::uint8_t device_information = 0x00;
inline constexpr std::uint8_t set_device_information = 0x01;
inline constexpr std::uint8_t input_status = 0x06;
inline constexpr std::uint8_t output_status = 0x07;
}  // namespace dos_subfunction

inline Registers dos_call(Pc& pc, Registers regs) {
  interrupt(pc, 0x21, regs);
  return regs;
}

struct DosVersion {
  std::uint8_t major = 0, minor = 0;
};

inline DosVersion dos_version(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::version);
  regs = dos_call(pc, regs);
  return DosVersion{regs.al(), regs.ah()};
}

inline FarPtr indos_address(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::indos_address);
  return dos_call(pc, regs).es_bx();
}

// int 21h AX=5D06h, DOS 3.10 and later: the address of DOS's swappable data area in DS:SI. Some
// DOSes answer without touching the carry flag, so it is cleared before the call, and a carry set
// afterwards means DOS has no such area to give.
struct SwappableDataArea {
  bool answered = false;
  FarPtr at;
};

inline SwappableDataArea swappable_data_area(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(dos_function::server_call, dos_subfunction::swappable_data_area);
  regs.set_carry(false);
  regs = dos_call(pc, regs);
  return SwappableDataArea{!regs.carry(), regs.ds_si()};
}

inline Vector get_vector(Pc& pc, std::uint8_t number) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(dos_function::get_vector, number);
  return Vector{dos_call(pc, regs).es_bx()};
}

inline void set_vector(Pc& pc, std::uint8_t number, Vector vector) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(dos_function::set_vector, number);
  regs.ds = vector.address.segment;
  regs.dx = vector.address.offset;
  dos_call(pc, regs);
}

inline FarPtr get_dta(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::get_dta);
  return dos_call(pc, regs).es_bx();
}

inline void set_dta(Pc& pc, FarPtr dta) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::set_dta);
  regs.ds = dta.segment;
  regs.dx = dta.offset;
  dos_call(pc, regs);
}

inline std::uint16_t get_psp(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::get_psp);
  return dos_call(pc, regs).bx;
}

inline void set_psp(Pc& pc, std::uint16_t psp) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::set_psp);
  regs.bx = psp;
  dos_call(pc, regs);
}

inline std::uint8_t get_break_state(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(dos_function::break_state, dos_subfunction::get_break_state);
  return dos_call(pc, regs).dl();
}

inline void set_break_state(Pc& pc, std::uint8_t state) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(dos_function::break_state, dos_subfunction::set_break_state);
  regs.set_dl(state);
  dos_call(pc, regs);
}

// The eight words of int 21h AH=59h, in the order of the AX=5D0Ah parameter block.
struct ExtendedError {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
};

inline ExtendedError get_extended_error(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::extended_error);
  regs.bx = 0;
  regs = dos_call(pc, regs);
  return ExtendedError{regs.ax, regs.bx, regs.cx, regs.dx, regs.si, regs.di, regs.ds, regs.es};
}

// `block` holds an ExtendedError, the DS word included.
inline void set_extended_error(Pc& pc, FarPtr block) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(dos_function::server_call, dos_subfunction::set_extended_error);
  regs.ds = block.segment;
  regs.dx = block.offset;
  dos_call(pc, regs);
}

// A file call's outcome: on success `value` is the handle or the byte count, else the DOS error.
struct DosResult {
  bool ok = false;
  std::uint16_t value = 0;
};

inline DosResult dos_result(const Registers& regs) {
  return DosResult{!regs.carry(), regs.ax};
}

inline constexpr std::uint8_t open_for_reading = 0x00;

// `name` is a NUL-terminated path inside the program's data.
inline DosResult open_file(Pc& pc, FarPtr name, std::uint8_t access = open_for_reading) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(dos_function::open_file, access);
  regs.ds = name.segment;
  regs.dx = name.offset;
  return dos_result(dos_call(pc, regs));
}

inline DosResult create_file(Pc& pc, FarPtr name) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::create_file);
  regs.cx = 0;  // normal attributes
  regs.ds = name.segment;
  regs.dx = name.offset;
  return dos_result(dos_call(pc, regs));
}

// Read or write_file: `count` bytes between a handle and DS:DX.
inline DosResult transfer_file(Pc& pc, std::uint8_t function, std::uint16_t handle, FarPtr buffer,
                               std::uint16_t count) {
  Registers regs = call_registers(pc);
  regs.set_ah(function);
  regs.bx = handle;
  regs.cx = count;
  regs.ds = buffer.segment;
  regs.dx = buffer.offset;
  return dos_result(dos_call(pc, regs));
}

inline DosResult read_file(Pc& pc, std::uint16_t handle, FarPtr buffer, std::uint16_t count) {
  return transfer_file(pc, dos_function::read_file, handle, buffer, count);
}

inline DosResult write_file(Pc& pc, std::uint16_t handle, FarPtr buffer, std::uint16_t count) {
  return transfer_file(pc, dos_function::write_file, handle, buffer, count);
}

inline DosResult close_file(Pc& pc, std::uint16_t handle) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::close_file);
  regs.bx = handle;
  return dos_result(dos_call(pc, regs));
}

// int 21h AX=4202h: the file position to the end of the file, for appending.
inline DosResult seek_to_end(Pc& pc, std::uint16_t handle) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::seek_file);
  regs.set_al(dos_subfunction::seek_from_end);
  regs.bx = handle;
  regs.cx = regs.dx = 0;
  return dos_result(dos_call(pc, regs));
}

// The word int 21h AX=4400h gives for a handle.
namespace device_information {
inline constexpr std::uint16_t device = 0x0080;            // a device, not a file
inline constexpr std::uint16_t not_end_of_input = 0x0040;  // a device: input has not ended
}  // namespace device_information

// int 21h AX=4400h: whether a handle stands for a device (PRN, LPT1, ...) rather than a file. A
// DOS that does not know the call leaves the carry set, and the handle counts as a file.
inline bool is_device(Pc& pc, std::uint16_t handle) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::device_control);
  regs.set_al(dos_subfunction::device_information);
  regs.bx = handle;
  regs.dx = 0;
  regs.set_carry(true);
  regs = dos_call(pc, regs);
  return !regs.carry() && (regs.dx & device_information::device) != 0;
}

// int 21h AH=60h, DOS 3 and later: the full name of `name` (drive, folders from the root) into
// the 128 bytes at `into`. False where DOS does not give it (DOS 2 leaves the carry set).
inline bool full_path_name(Pc& pc, FarPtr name, FarPtr into) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::full_path_name);
  regs.ds = name.segment;
  regs.si = name.offset;
  regs.es = into.segment;
  regs.di = into.offset;
  regs.set_carry(true);
  return !dos_call(pc, regs).carry();
}

inline constexpr std::uint16_t standard_output = 1;
inline constexpr std::uint16_t standard_printer = 4;  // PRN, open in every program DOS starts

inline void free_memory(Pc& pc, std::uint16_t segment) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::free_memory);
  regs.es = segment;
  dos_call(pc, regs);
}

// The program ends with these; on the virtual PC they return to the caller, which must then
// return straight away (the host acts on the recorded result).
inline void stay_resident(Pc& pc, std::uint16_t paragraphs, std::uint8_t exit_code) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(dos_function::stay_resident, exit_code);
  regs.dx = paragraphs;
  dos_call(pc, regs);
}

inline void terminate(Pc& pc, std::uint8_t exit_code) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(dos_function::terminate, exit_code);
  dos_call(pc, regs);
}

// int 20h: the old way to end, exit code 0.
inline void terminate_old_style(Pc& pc) {
  Registers regs = call_registers(pc);
  interrupt(pc, 0x20, regs);
}

// int 21h AH=07h: one character from standard input, no echo; waits for it.
inline std::uint8_t read_character_no_echo(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.set_ah(dos_function::read_character_no_echo);
  return dos_call(pc, regs).al();
}

inline void dos_idle(Pc& pc) {
  Registers regs = call_registers(pc);
  interrupt(pc, 0x28, regs);
}

}  // namespace huetrace
