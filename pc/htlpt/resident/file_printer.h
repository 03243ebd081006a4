// SPDX-License-Identifier: MIT
// HTLPT's resident part: a printer port whose bytes go into a file, for DOS machines and emulators
// that have no printer. It answers int 17h for its port as a ready printer would, and DOS's
// printing for that port too (dos_printing.h), keeps the bytes in a buffer, and appends them to
// its file whenever DOS may be called (InDOS and the critical-error byte clear): from the printer
// call once the buffer is full, and from the timer tick for what is left. While DOS may not be
// called and the buffer is full, the printer is busy.
#pragma once

#include <array>
#include <cstdint>

#include "pc/common/dos/dos_flags.h"
#include "platform/pc.h"
#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace {

using FilePrinterSignature = std::array<char, 6>;
inline constexpr FilePrinterSignature file_printer_signature = {"HTLPT"};

inline constexpr std::uint16_t file_printer_buffer_size = 4096;
inline constexpr std::uint16_t file_path_capacity = 128;  // what DOS's full-name call gives

// Bits of FilePrinter::state, each changed in one instruction: the handlers share them.
namespace file_printer_state {
inline constexpr std::uint8_t writing = 0x01;       // the buffer is being appended to the file
inline constexpr std::uint8_t write_failed = 0x02;  // the last append did not take everything
}  // namespace file_printer_state

// The handlers that int 17h, int 08h and int 21h led to before.
struct FilePrinterVectors {
  Vector printer, timer, dos;
};

// A bit for each of DOS's system files (the numbers a program's handle table holds): set where
// the system file is this port's printer device.
using PrinterFiles = std::array<std::uint8_t, 256 / 8>;

// The DOS state an append changes and gives back.
struct AppendContext {
  std::uint16_t psp = 0;
  std::uint8_t break_state = 0;
  Vector critical_error_vector;
  ExtendedError extended_error;  // DOS 3 and later; the DS word is the file printer's segment
};

struct FilePrinter {
  // First, so that a later run finds a resident copy by its record.
  FilePrinterSignature signature = file_printer_signature;
  std::uint8_t port = 0;                                // 0 = LPT1
  std::array<char, file_path_capacity> file_path = {};  // NUL-terminated
  DosFlags dos_flags;
  bool dos3 = false;
  std::uint16_t own_psp = 0;
  FilePrinterVectors previous;
  PrinterFiles printer_files = {};
  std::array<char, 4> null_device = {"NUL"};  // what a program that opens the printer opens
  AppendContext saved;
  std::uint8_t state = 0;
  std::uint8_t retry_ticks = 0;  // after a failed append, ticks until the next try
  std::uint16_t count = 0;       // bytes in the buffer
  std::array<std::uint8_t, file_printer_buffer_size> buffer = {};
};

// The handlers the installer hooks into int 17h and int 08h.
bool file_printer_hook(Pc& pc, Registers& regs);
bool file_printer_tick(Pc& pc, Registers& regs);

// One byte offered to the printer from a handler: the int 17h status, ready when it was taken,
// busy when the buffer stayed full for a tick.
std::uint8_t take_byte(Pc& pc, FilePrinter& printer, std::uint8_t byte);
inline constexpr std::uint8_t printer_ready = printer_status::not_busy | printer_status::selected;

// The file at `path` opened for writing, made first if it is not there.
DosResult open_or_create(Pc& pc, FarPtr path);

// From a handler: appends the buffered bytes to the file now, if DOS may be called and no append
// runs; false when bytes are left in the buffer. Interrupts are disabled when it returns.
bool append_buffered_bytes(Pc& pc, FilePrinter& printer);

}  // namespace huetrace
