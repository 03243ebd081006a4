// KEYS.COM: puts keystrokes into the BIOS keyboard buffer for the next program to read.
//
//   KEYS WORD...   each WORD is a key name (ESC, ENTER, F1 to F10, UP, DOWN, LEFT, RIGHT) or
//                  text, typed character by character
//
// The buffer holds 15 keystrokes. Exit codes: 0 done, 1 usage, 2 the buffer is full.
#include <array>
#include <cstdint>

#include "platform/dos/dos_pc.h"
#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace {
namespace {

struct NamedKey {
  const char* name;
  std::uint8_t scan_code;
  std::uint8_t character;
};

constexpr std::array<NamedKey, 16> named_keys = {{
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
    std::size_t i = 0;
    while (key.name[i] != 0 && key.name[i] == word[i])
      ++i;
    if (key.name[i] == 0 && word[i] == 0)
      return &key;
  }
  return nullptr;
}

}  // namespace

int dos_program_main(Pc& pc) {
  use_program_data(pc, &keys);
  const FarPtr tail{psp::command_tail, far_address(pc, &keys).segment};
  const std::uint8_t length = read_byte(pc, tail);
  std::uint8_t at = 1;
  bool any = false;
  for (;;) {
    while (at <= length && read_byte(pc, tail.plus(at)) == ' ')
      ++at;
    std::size_t size = 0;
    while (at <= length && size + 1 < keys.word.size()) {
      const auto c = static_cast<char>(read_byte(pc, tail.plus(at)));
      if (c == ' ' || c == '\r')
        break;
      keys.word[size++] = c;
      ++at;
    }
    if (size == 0)
      return any ? 0 : 1;
    keys.word[size] = 0;
    any = true;
    if (const NamedKey* key = find_named_key(keys.word.data())) {
      if (!store_keystroke(pc, key->scan_code, key->character))
        return 2;
      continue;
    }
    for (std::size_t i = 0; i < size; ++i) {
      if (!store_keystroke(pc, 0, static_cast<std::uint8_t>(keys.word[i])))
        return 2;
    }
  }
}

}  // namespace huetrace
