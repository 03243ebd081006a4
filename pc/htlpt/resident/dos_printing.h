// SPDX-License-Identifier: MIT
// DOS's printing on HTLPT's port: DOS's printer output (AH=05h, which prints on PRN, LPT1),
// writes (AH=40h) to the standard printer handle and to every handle that stands for the port's
// printer device — opened by a name DOS takes as that device (PRN for LPT1, LPTn, with any drive,
// folder or extension) or inherited from the program that opened it — and the device questions
// a program asks of such a handle before it prints (AH=44h), answered as a ready printer. The
// bytes go into the buffer the port's int 17h calls fill, in the order the program sent them,
// and never on to DOS: a DOS whose PRN device prints through int 17h would print them a second
// time, and one that has no printer (DOSBox's) drops them.
//
// Handles are told apart by the system file they stand for (the number in the program's handle
// table), so a handle duplicated or passed on to a child prints too. A program that opens the
// printer is given the NUL device in its place, which every DOS has, and the system file it gets
// is marked; the same system file opened later on another name loses its mark.
#pragma once

#include <cstdint>

#include "pc/htlpt/resident/file_printer.h"
#include "platform/pc.h"

namespace huetrace {

// Whether the NUL-terminated DOS name at `name` names the printer device of `port`.
bool names_printer_of_port(Pc& pc, FarPtr name, std::uint8_t port);

// The installer's part, on LPT1: the system file of the standard printer handle it was given
// (PRN, opened by DOS before HTLPT was loaded) is the printer.
void mark_standard_printer(Pc& pc, FilePrinter& printer);

// The handler the installer hooks into int 21h.
bool file_printer_dos_hook(Pc& pc, Registers& regs);

}  // namespace huetrace
