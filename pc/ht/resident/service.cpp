// SPDX-License-Identifier: MIT
#include "pc/ht/resident/service.h"

#include "pc/ht/resident/resident_image.h"
#include "platform/services.h"

namespace huetrace {
namespace {

// BIOS keyboard functions; the extended form of each has this bit set in AH.
namespace keyboard_function {
constexpr std::uint8_t read = 0x00;
constexpr std::uint8_t check = 0x01;
constexpr std::uint8_t extended = 0x10;
}  // namespace keyboard_function

constexpr std::uint8_t ctrl_c = 0x03;

// The DOS state sampled for one keyboard wait: InDOS in the low byte, the critical-error flag in
// the high byte.
constexpr std::uint16_t dos_not_entered = 0x0000;
constexpr std::uint16_t dos_in_one_call = 0x0001;

Registers with_function(const Registers& caller, std::uint8_t function) {
  Registers regs = caller;
  regs.set_ah(function);
  return regs;
}

// A dump that began inside DOS is running: a keyboard wait made now keeps DOS's idle interrupt
// going, so that the programs hooked there still run, and never lets a Ctrl-C reach a nested DOS.
bool wait_for_key_keeping_dos_idle(Pc& pc, ResidentImage& image, Registers& regs) {
  const auto extended = static_cast<std::uint8_t>(regs.ah() & keyboard_function::extended);
  const auto function = static_cast<std::uint8_t>(regs.ah() & ~keyboard_function::extended);
  if (function != keyboard_function::read && function != keyboard_function::check)
    return true;
  const bool reading = function == keyboard_function::read;
  const std::uint16_t dos_state =
      make_word(read_byte(pc, image.critical_error_ptr), read_byte(pc, image.indos_ptr));
  for (;;) {
    Registers check = with_function(regs, keyboard_function::check | extended);
    call_as_interrupt(pc, image.previous.service, check);
    if (check.zero()) {
      if (dos_state == dos_in_one_call) {
        image.core_flags.set(CoreFlag::in_key_wait_idle);
        dos_idle(pc);
        image.core_flags.clear(CoreFlag::in_key_wait_idle);
      }
      if (!reading) {
        regs.flags = check.flags;  // AX stays as the caller passed it
        return false;
      }
      poll_interrupts(pc);  // interrupts stay enabled while the wait goes on
      continue;
    }
    if (check.al() == ctrl_c && dos_state != dos_not_entered && dos_state != dos_in_one_call) {
      Registers discard = with_function(regs, keyboard_function::read | extended);
      call_as_interrupt(pc, image.previous.service, discard);
      continue;
    }
    if (!reading) {
      regs.ax = check.ax;
      regs.flags = check.flags;
      return false;
    }
    return true;  // the BIOS hands the waiting key over and removes it
  }
}

}  // namespace

void copy_settings(Pc& pc, ResidentImage& image, const Registers& regs) {
  const FarPtr caller = regs.ds_si();
  const FarPtr resident = far_address(pc, &image.settings);
  const bool put = regs.ax == service_function::put_settings;
  const FarPtr from = put ? caller : resident;
  const FarPtr to = put ? resident : caller;
  for (std::uint8_t i = 0; i < image.settings_length; ++i) {
    write_byte(pc, to.plus(i), read_byte(pc, from.plus(i)));
  }
  apply_hot_key(image);
}

bool service_hook(Pc& pc, Registers& regs) {
  auto& image = own_record<ResidentImage>(pc);
  enable_interrupts(pc);
  switch (regs.ax) {
    case service_function::identify:
      regs.ax = current_reply;
      return false;
    case service_function::put_settings:
    case service_function::get_settings:
      copy_settings(pc, image, regs);
      return false;
    default:
      break;
  }
  if (!dump_began_inside_dos(image.core_flags))
    return true;
  return wait_for_key_keeping_dos_idle(pc, image, regs);
}

}  // namespace huetrace
