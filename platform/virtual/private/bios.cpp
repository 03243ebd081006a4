// SPDX-License-Identifier: MIT
#include "platform/virtual/private/bios.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/ascii.h"
#include "platform/pc_layout.h"
#include "platform/virtual/machine.h"
#include "platform/virtual/private/bios_data.h"

namespace huetrace::vpc {

namespace {

// Shift flags at 0040:0017.
namespace shift {
inline constexpr std::uint8_t right_shift = 0x01, left_shift = 0x02, ctrl = 0x04, alt = 0x08;
inline constexpr std::uint8_t scroll_lock = 0x10, num_lock = 0x20, caps_lock = 0x40;
}  // namespace shift

constexpr std::uint8_t break_bit = 0x80;  // set in the code a key sends when released
constexpr std::uint8_t prefix_e0 = 0xE0;
inline constexpr std::uint8_t both_shifts = shift::left_shift | shift::right_shift;

// The keys that change the shift state: held while down, or toggled at each press.
struct ShiftKey {
  std::uint8_t make, held, toggled;
};
constexpr std::array shift_keys{
    ShiftKey{0x1D, shift::ctrl, 0},        ShiftKey{0x2A, shift::left_shift, 0},
    ShiftKey{0x36, shift::right_shift, 0}, ShiftKey{0x38, shift::alt, 0},
    ShiftKey{0x3A, 0, shift::caps_lock},   ShiftKey{0x45, 0, shift::num_lock},
    ShiftKey{0x46, 0, shift::scroll_lock},
};
constexpr std::uint8_t enter_make = 0x1C, slash_make = 0x35;
constexpr std::uint8_t first_function_key = 0x3B, last_function_key = 0x44;
constexpr std::uint8_t first_keypad_key = 0x47, last_keypad_key = 0x53;
// Scan codes of F1 with Shift, Ctrl and Alt: each group runs on for F2-F10.
constexpr std::uint8_t shift_f1 = 0x54, ctrl_f1 = 0x5E, alt_f1 = 0x68;
// The scan code the BIOS gives keys of the separate keypad block, and their 0xE0 character.
constexpr std::uint8_t extended_scan = 0xE0, extended_character = 0xE0;

// Characters of the main keys by make code (0x00-0x39), unshifted and with Shift; 0 for none.
using namespace std::string_view_literals;
constexpr std::string_view plain_keys =
    "\0\x1b"
    "1234567890-=\x08\t"
    "qwertyuiop[]\r\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 "sv;
constexpr std::string_view shifted_keys =
    "\0\x1b"
    "!@#$%^&*()_+\x08\0"
    "QWERTYUIOP{}\r\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 "sv;
static_assert(plain_keys.size() == 0x3A && shifted_keys.size() == 0x3A);
// The keypad keys 0x47-0x53 with Num Lock or Shift.
constexpr std::string_view keypad_digits = "789-456+1230.";

constexpr std::uint32_t ticks_per_day = 0x1800B0;

bool is_letter(std::uint8_t character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

}  // namespace

void Bios::install(HandlerTable& table) {
  for (unsigned number = 0; number < 0x100; ++number) {
    const auto vector = static_cast<std::uint8_t>(number);
    install_firmware(table, memory_, vector, bios_routine(vector), FirmwareRoutine::plain_return());
  }
  const auto serve = [&](std::uint8_t number, FirmwareRoutine routine) {
    install_firmware(table, memory_, number, bios_routine(number), routine);
  };
  serve(0x08, FirmwareRoutine::of<&Bios::timer_tick>(*this));
  serve(0x09, FirmwareRoutine::of<&Bios::keyboard_byte>(*this));
  serve(0x11, FirmwareRoutine::of<&Bios::equipment_service>(*this));
  serve(0x13, FirmwareRoutine::of<&Bios::disk_service>(*this));
  serve(0x16, FirmwareRoutine::of<&Bios::keyboard_service>(*this));
  serve(0x17, FirmwareRoutine::of<&Bios::printer_service>(*this));
  serve(0x1A, FirmwareRoutine::of<&Bios::time_service>(*this));

  constexpr std::array<std::uint16_t, PrinterPorts::count> lpt_addresses{0x378, 0x278, 0x3BC};
  for (unsigned port = 0; port < lpt_addresses.size(); ++port) {
    memory_.write_word(bios_area::printer_ports.plus(static_cast<std::uint16_t>(port * 2)),
                       lpt_addresses[port]);
  }
  // Three printers (bits 14-15), the initial video field, one diskette drive (bit 0).
  constexpr std::uint16_t three_printers = 0xC000, colour_80_columns = 0x0020, diskette = 0x0001;
  memory_.write_word(bios_area::equipment,
                     three_printers | diskette |
                         (config_.monochrome ? equipment::monochrome_video : colour_80_columns));
  memory_.write_word(bios_area::memory_kilobytes, 640);
  memory_.write_word(bios_area::keyboard_buffer_start, bios_area::keyboard_buffer_first);
  memory_.write_word(bios_area::keyboard_buffer_end, bios_area::keyboard_buffer_limit);
  memory_.write_word(bios_area::keyboard_head, bios_area::keyboard_buffer_first);
  memory_.write_word(bios_area::keyboard_tail, bios_area::keyboard_buffer_first);
}

void Bios::equipment_service(Registers& regs) {
  regs.ax = memory_.read_word(bios_area::equipment);
}

// The disk is not modelled; every call succeeds.
void Bios::disk_service(Registers& regs) {
  regs.set_ah(0);
  regs.set_carry(false);
}

// int 08h: counts the tick, lets the user tick hook run, then ends the interrupt.
void Bios::timer_tick(Registers&) {
  std::uint32_t ticks = memory_.read_word(bios_area::tick_count) |
                        static_cast<std::uint32_t>(memory_.read_word(bios_area::tick_count.plus(2)))
                            << 16;
  if (++ticks >= ticks_per_day) {
    ticks = 0;
    memory_.write_byte(bios_area::midnight_passed, 1);
  }
  memory_.write_word(bios_area::tick_count, static_cast<std::uint16_t>(ticks));
  memory_.write_word(bios_area::tick_count.plus(2), static_cast<std::uint16_t>(ticks >> 16));
  Registers user_tick;
  huetrace::interrupt(pc_, 0x1C, user_tick);
  huetrace::out_byte(pc_, port::pic_command, pic::end_of_interrupt);
}

// int 09h: one byte from the keyboard controller.
void Bios::keyboard_byte(Registers&) {
  const std::uint8_t code = huetrace::in_byte(pc_, port::keyboard_data);
  const std::uint8_t status = memory_.read_byte(bios_area::keyboard_status);
  const bool after_e0 = (status & bios_area::keyboard_last_was_e0) != 0;
  memory_.write_byte(
      bios_area::keyboard_status,
      static_cast<std::uint8_t>(code == prefix_e0 ? status | bios_area::keyboard_last_was_e0
                                                  : status & ~bios_area::keyboard_last_was_e0));
  if (code != prefix_e0)
    key_code(code, after_e0);
  huetrace::out_byte(pc_, port::pic_command, pic::end_of_interrupt);
}

void Bios::key_code(std::uint8_t code, bool after_e0) {
  const bool released = (code & break_bit) != 0;
  const auto make = static_cast<std::uint8_t>(code & ~break_bit);
  std::uint8_t flags = memory_.read_byte(bios_area::shift_flags);
  const auto* shift_key = std::find_if(shift_keys.begin(), shift_keys.end(),
                                       [make](const ShiftKey& key) { return key.make == make; });
  if (shift_key == shift_keys.end()) {
    if (released)
      return;
    const Keystroke key = translate(make, after_e0);
    if (key.scan_code != 0)
      put_keystroke(key.scan_code, key.character);
    return;
  }
  // The enhanced keyboard wraps some keys in fake shifts (0xE0 0x2A ...): not the Shift keys.
  const bool fake_shift = after_e0 && (shift_key->held & both_shifts) != 0;
  if (shift_key->held != 0 && !fake_shift) {
    flags =
        static_cast<std::uint8_t>(released ? flags & ~shift_key->held : flags | shift_key->held);
  }
  if (shift_key->toggled != 0 && !released)
    flags ^= shift_key->toggled;
  memory_.write_byte(bios_area::shift_flags, flags);
}

Bios::Keystroke Bios::translate(std::uint8_t make, bool after_e0) const {
  const std::uint8_t flags = memory_.read_byte(bios_area::shift_flags);
  const bool shifted = (flags & both_shifts) != 0;
  const bool ctrl = (flags & shift::ctrl) != 0, alt = (flags & shift::alt) != 0;
  if (after_e0) {
    if (make == enter_make)
      return Keystroke{extended_scan, ascii::carriage_return};
    if (make == slash_make)
      return Keystroke{extended_scan, '/'};
    if (make >= first_keypad_key && make <= last_keypad_key)
      return Keystroke{make, extended_character};
    return Keystroke{};
  }
  if (make >= first_function_key && make <= last_function_key) {
    const auto index = static_cast<std::uint8_t>(make - first_function_key);
    if (alt)
      return Keystroke{static_cast<std::uint8_t>(alt_f1 + index), 0};
    if (ctrl)
      return Keystroke{static_cast<std::uint8_t>(ctrl_f1 + index), 0};
    if (shifted)
      return Keystroke{static_cast<std::uint8_t>(shift_f1 + index), 0};
    return Keystroke{make, 0};
  }
  if (make >= first_keypad_key && make <= last_keypad_key) {
    const bool digits = ((flags & shift::num_lock) != 0) != shifted;
    return Keystroke{make, digits
                               ? static_cast<std::uint8_t>(keypad_digits[make - first_keypad_key])
                               : std::uint8_t{0}};
  }
  if (make >= plain_keys.size())
    return Keystroke{};
  auto character = static_cast<std::uint8_t>(shifted ? shifted_keys[make] : plain_keys[make]);
  if (character == 0)
    return Keystroke{};
  if (is_letter(character) && (flags & shift::caps_lock) != 0)
    character ^= 0x20;
  if (alt)
    return Keystroke{make, 0};
  if (ctrl) {
    if (is_letter(character))
      return Keystroke{make, static_cast<std::uint8_t>(character & 0x1F)};
    if (character == ascii::carriage_return)
      return Keystroke{make, ascii::line_feed};
    if (character == ascii::backspace)
      return Keystroke{make, ascii::del};
    if (character == '[' || character == '\\' || character == ']') {
      return Keystroke{make, static_cast<std::uint8_t>(character - 0x40)};
    }
    return Keystroke{};
  }
  return Keystroke{make, character};
}

bool Bios::put_keystroke(std::uint8_t scan_code, std::uint8_t character) {
  const std::uint16_t tail = memory_.read_word(bios_area::keyboard_tail);
  auto next = static_cast<std::uint16_t>(tail + 2);
  if (next >= memory_.read_word(bios_area::keyboard_buffer_end)) {
    next = memory_.read_word(bios_area::keyboard_buffer_start);
  }
  if (next == memory_.read_word(bios_area::keyboard_head))
    return false;
  memory_.write_word(bios_area::at(tail), make_word(scan_code, character));
  memory_.write_word(bios_area::keyboard_tail, next);
  return true;
}

bool Bios::peek_keystroke(Keystroke& key) const {
  const std::uint16_t head = memory_.read_word(bios_area::keyboard_head);
  if (head == memory_.read_word(bios_area::keyboard_tail))
    return false;
  const std::uint16_t word = memory_.read_word(bios_area::at(head));
  key = Keystroke{high_byte(word), low_byte(word)};
  return true;
}

void Bios::remove_keystroke() {
  auto head = static_cast<std::uint16_t>(memory_.read_word(bios_area::keyboard_head) + 2);
  if (head >= memory_.read_word(bios_area::keyboard_buffer_end)) {
    head = memory_.read_word(bios_area::keyboard_buffer_start);
  }
  memory_.write_word(bios_area::keyboard_head, head);
}

// int 16h: AH=00h/10h read (waiting), AH=01h/11h check (ZF set when none). The original
// functions give keys of the separate keypad block as their plain keypad equivalents.
void Bios::keyboard_service(Registers& regs) {
  const std::uint8_t function = regs.ah();
  constexpr std::uint8_t extended_bit = 0x10;
  const auto base = static_cast<std::uint8_t>(function & ~extended_bit);
  if (base > 0x01)
    return;
  const bool extended = (function & extended_bit) != 0;
  const auto as_registers = [extended](Keystroke key) {
    if (!extended) {
      if (key.character == extended_character && key.scan_code != 0)
        key.character = 0;
      if (key.scan_code == extended_scan)
        key.scan_code = key.character == '/' ? slash_make : enter_make;
    }
    return make_word(key.scan_code, key.character);
  };
  Keystroke key;
  if (base == 0x01) {
    const bool available = peek_keystroke(key);
    regs.set_zero(!available);
    if (available)
      regs.ax = as_registers(key);
    return;
  }
  pc_.enable_interrupts();
  std::uint32_t idle_ticks = 0;
  while (!peek_keystroke(key))
    pc_.wait_for_input(idle_ticks);
  remove_keystroke();
  regs.ax = as_registers(key);
}

// int 17h AH=00h: hands AL to printer DX. A refused byte (or a port with no sink) costs the
// BIOS time-out before the status comes back with the time-out bit.
void Bios::printer_service(Registers& regs) {
  if (regs.ah() != 0x00)
    return;
  pc_.enable_interrupts();
  if (printers_.offer(regs.dx, regs.al())) {
    regs.set_ah(printer_status::not_busy | printer_status::selected);
    return;
  }
  pc_.spend(config_.printer_time_out);
  regs.set_ah(printer_status::selected | printer_status::time_out);
}

// int 1Ah AH=00h: the tick count in CX:DX, AL non-zero once after midnight passed.
void Bios::time_service(Registers& regs) {
  if (regs.ah() != 0x00)
    return;
  regs.cx = memory_.read_word(bios_area::tick_count.plus(2));
  regs.dx = memory_.read_word(bios_area::tick_count);
  regs.set_al(memory_.read_byte(bios_area::midnight_passed));
  memory_.write_byte(bios_area::midnight_passed, 0);
}

}  // namespace huetrace::vpc
