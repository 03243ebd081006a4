// SPDX-License-Identifier: MIT
// The pop-up context: a dump runs at an arbitrary moment inside another program, so popup moves
// onto HT's own stack, makes HT the current DOS process, keeps everything a keystroke or a disk
// error could change, and puts it all back afterwards.
#pragma once

#include "platform/pc.h"

namespace huetrace {

struct ResidentImage;

// Runs one dump in HT's own context. `interrupted` holds the registers of the interrupted
// program; they are kept on popup_stack for the dump and come back as they were.
void popup(Pc& pc, Registers& interrupted);

// Holds the speaker silent around one dump.
void run_dump(Pc& pc, ResidentImage& image);

bool doscall_hook(Pc& pc, Registers& regs);         // int 21h
bool null_handler(Pc& pc, Registers& regs);         // int 1Bh, 1Ch, 23h during a dump
bool critical_error_stub(Pc& pc, Registers& regs);  // int 24h during a dump

}  // namespace huetrace
