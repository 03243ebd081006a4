// SPDX-License-Identifier: MIT
// KEYS.COM: puts keystrokes into the BIOS keyboard buffer for the next program to read.
//
//   KEYS WORD...   each WORD is a key name (ESC, ENTER, F1 to F10, UP, DOWN, LEFT, RIGHT, and
//                  SNAP for SCRCAP) or text, typed character by character
//
// The buffer holds 15 keystrokes. Exit codes: 0 done, 1 usage, 2 the buffer is full.
#include <array>
#include <cstdint>

#include "platform/dos/dos_pc.h"
#include "platform/pc_layout.h"
#include "platform/services.h"
#include "tests/programs/dos/dos_test_kit.h"
#include "tests/programs/dos/keys/snap_keystroke.h"

namespace huetrace {
namespace {

struct NamedKey {
  const char* name;
  std::uint8_t scan_code;
  std::uint8_t character;
};

constexpr std::array<NamedKey, 17> named_keys = {{
    {"ESC", 0x01, 0x1B},
    {"ENTER", 0x1C, 0x0D},
    {"UP", 0x48, 0},
    {"DOWN", 0x50, 0},
    {"LEFT", 0x4B, 0},
    {"RIGHT", 0x4D, 0},
    {"F1", 0x3B, 0},
    {"F2", 0x3C, 0},
    {"F3", 0x3D, 0},
    {"F4", 0x3E, 0},
    {"F5", 0x3F, 0},
    {"F6", 0x40, 0},
    {"F7", 0x41, 0},
    {"F8", 0x42, 0},
    {"F9", 0x43, 0},
    {"F10", 0x44, 0},
    {"SNAP", high_byte(snap_keystroke), low_byte(snap_keystroke)},
}};

struct Keys {
  std::array<char, 128> word = {};
};

constinit Keys keys;

// int 16h AH=05h; AL = 0 when the keystroke went in.
bool store_keystroke(Pc& pc, std::uint8_t scan_code, std::uint8_t character) {
  Registers regs = call_registers(pc);
  regs.set_ah(0x05);
  regs.cx = make_word(scan_code, character);
  interrupt(pc, 0x16, regs);
  return regs.al() == 0;
}

const NamedKey* find_named_key(const char* word) {
  for (const NamedKey& key : named_keys) {
    if (dos_test::same_text(key.name, word))
      return &key;
  }
  return nullptr;
}

}  // namespace

int dos_program_main(Pc& pc) {
  use_program_data(pc, &keys);
  dos_test::CommandWords words(pc);
  bool any = false;
  while (words.next(keys.word)) {
    any = true;
    if (const NamedKey* key = find_named_key(keys.word.data())) {
      if (!store_keystroke(pc, key->scan_code, key->character))
        return 2;
      continue;
    }
    for (const char* c = keys.word.data(); *c != 0; ++c) {
      if (!store_keystroke(pc, 0, static_cast<std::uint8_t>(*c)))
        return 2;
    }
  }
  return any ? 0 : 1;
}

}  // namespace huetrace
