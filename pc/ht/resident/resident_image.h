// SPDX-License-Identifier: MIT
// HT's resident image: every byte of state the resident program has, in one record that the
// platform places in PC memory as the program's data. Handlers reach it with own_record.
#pragma once

#include <array>
#include <cstdint>

#include "pc/common/settings/settings_block.h"
#include "pc/ht/dump/dump_engine.h"
#include "pc/ht/installer/installer.h"
#include "pc/ht/resident/flags.h"
#include "pc/ht/resident/hot_key.h"
#include "platform/pc.h"
#include "platform/services.h"

namespace huetrace {

// A vector HT points at one of its handlers, and the field of `Record` where it keeps the vector's
// previous value.
template <class Record>
struct VectorTakeover {
  std::uint8_t number;
  Handler handler;
  Vector Record::*kept;
};

// The handlers that were in the six hooked vectors before HT. `keyboard` is int 09h's, or int
// 15h's where HT takes the keyboard's bytes from the BIOS's keyboard intercept.
struct PreviousHandlers {
  Vector timer, keyboard, disk, service, dos, idle;
};

// The interrupted program's state while a dump runs; its registers are on popup_stack.
struct SavedContext {
  FarPtr caller_stack;
  ExtendedError extended_error;  // DOS 3 and later; the DS word is HT's own segment
  std::uint8_t break_state = 0;
  // The vectors a dump takes over.
  Vector break_vector;           // int 1Bh, BIOS Ctrl-Break
  Vector tick_vector;            // int 1Ch, user timer tick
  Vector ctrl_c_vector;          // int 23h, DOS Ctrl-C
  Vector critical_error_vector;  // int 24h, DOS critical error
  FarPtr dta;
  std::uint16_t psp = 0;
};

// popup_stack holds what popup pushes there: the interrupted program's nine registers. The dump
// runs on the stack that the platform runs handlers on (on DOS its resident stack, since
// switch_stack leaves the stack pointer where it is there), so nothing else is written here.
inline constexpr std::uint16_t popup_pushed_registers = 9;
inline constexpr std::uint16_t popup_stack_size = popup_pushed_registers * 2;

struct ResidentImage {
  SettingsBlock settings = builtin_block;
  std::uint8_t settings_length = settings_size;  // bytes each settings transfer moves
  DumpEngine dump;

  HotKeyTable hot_key_table = hot_key_entries;
  Banner banner = initial_banner;
  HotKeySequence hot_key_sequence;
  std::uint8_t sequence_position = 0;  // codes of the sequence matched so far
  std::uint8_t window_ticks = 0;       // ticks before a partial sequence is forgotten
  std::uint8_t retry_ticks = 0;        // timer checks left for a pending request; 0: none running

  FarPtr indos_ptr;
  FarPtr critical_error_ptr;
  PreviousHandlers previous;
  CoreFlags core_flags;
  RequestFlags request_flags;

  // HT's own context, which popup makes current for the length of a dump.
  FarPtr popup_stack;  // SS:SP at the top of popup_stack_area
  std::uint16_t own_psp = 0;
  FarPtr own_dta;
  SavedContext saved_context;
  std::array<std::uint8_t, popup_stack_size> popup_stack_area = {};

  // Everything above is kept resident; the installer's part below is not.
  Installer installer;
};

}  // namespace huetrace
