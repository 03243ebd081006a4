// SPDX-License-Identifier: MIT
#include "pc/ht/resident/activation.h"

#include "pc/ht/resident/popup.h"
#include "pc/ht/resident/resident_image.h"
#include "pc/ht/resident/sound.h"
#include "platform/pc_layout.h"

namespace huetrace {
namespace {

// Chains a hardware interrupt to the handler HT replaced. The interrupted program's registers
// are handed over as a copy: an interrupt must give them back untouched.
void call_previous_for_hardware(Pc& pc, Vector previous, const Registers& interrupted) {
  Registers chained = interrupted;
  call_as_interrupt(pc, previous, chained);
}

void forget_partial_sequence(ResidentImage& image) {
  image.sequence_position = 0;
  image.request_flags.clear(RequestFlag::window_open);
}

void match_hot_key_byte(ResidentImage& image, std::uint8_t byte) {
  if (byte != image.hot_key_sequence.codes[image.sequence_position]) {
    // The mismatching byte is not tried again as the first code of a new sequence.
    forget_partial_sequence(image);
    return;
  }
  if (image.sequence_position + 1 < image.hot_key_sequence.length) {
    ++image.sequence_position;
    image.window_ticks = hot_key_window_ticks;
    image.request_flags.set(RequestFlag::window_open);
    return;
  }
  image.request_flags.set(RequestFlag::dump_requested);
  forget_partial_sequence(image);
}

void count_down_window(ResidentImage& image) {
  if (!image.request_flags.has(RequestFlag::window_open))
    return;
  if (--image.window_ticks == 0)
    forget_partial_sequence(image);
}

// Runs the pending dump from the hook whose re-entry guard is `guard`. The guard is dropped for
// the dump so that ticks arriving meanwhile still count the hot-key window down; a request made
// during the dump is dropped with it.
void serve_request(Pc& pc, ResidentImage& image, Registers& interrupted, CoreFlag guard) {
  image.request_flags.clear(RequestFlag::dump_requested);
  image.core_flags.set(CoreFlag::popup_active);
  image.core_flags.clear(guard);
  popup(pc, interrupted);
  image.core_flags.set(guard);
  image.core_flags.clear(CoreFlag::popup_active);
  image.request_flags.clear(RequestFlag::dump_requested);
  image.retry_ticks = 0;
}

void try_request_from_timer(Pc& pc, ResidentImage& image, Registers& interrupted) {
  if (image.retry_ticks == 0)
    image.retry_ticks = request_retry_checks;
  if (is_safe_to_pop_up(pc, image)) {
    image.retry_ticks = 0;
    serve_request(pc, image, interrupted, CoreFlag::in_timer);
  } else if (--image.retry_ticks == 0) {
    image.request_flags.clear(RequestFlag::dump_requested);
    failure_sound(pc);
  }
}

// One byte the keyboard sent. While a request is pending no byte is examined.
void take_keyboard_byte(ResidentImage& image, std::uint8_t byte) {
  if (image.core_flags.has(CoreFlag::in_keyboard))
    return;
  image.core_flags.set(CoreFlag::in_keyboard);
  if (!image.request_flags.has(RequestFlag::dump_requested))
    match_hot_key_byte(image, byte);
  image.core_flags.clear(CoreFlag::in_keyboard);
}

}  // namespace

bool keyboard_hook(Pc& pc, Registers& regs) {
  auto& image = own_record<ResidentImage>(pc);
  // The byte belongs to this interrupt; it must be read before the BIOS takes it.
  const std::uint8_t byte = in_byte(pc, port::keyboard_data);
  call_previous_for_hardware(pc, image.previous.keyboard, regs);
  enable_interrupts(pc);
  take_keyboard_byte(image, byte);
  return false;
}

bool keyboard_intercept_hook(Pc& pc, Registers& regs) {
  const std::uint16_t ax = regs.ax;
  if (high_byte(ax) == keyboard_intercept_function)
    take_keyboard_byte(own_record<ResidentImage>(pc), low_byte(ax));
  return true;  // the byte goes on as it came, to the other intercepts and the BIOS
}

bool timer_hook(Pc& pc, Registers& regs) {
  auto& image = own_record<ResidentImage>(pc);
  call_previous_for_hardware(pc, image.previous.timer, regs);
  enable_interrupts(pc);
  if (image.core_flags.has(CoreFlag::in_timer))
    return false;
  image.core_flags.set(CoreFlag::in_timer);
  count_down_window(image);
  if (image.request_flags.has(RequestFlag::dump_requested) &&
      !image.core_flags.any(CoreFlag::popup_active, CoreFlag::in_idle)) {
    try_request_from_timer(pc, image, regs);
  }
  image.core_flags.clear(CoreFlag::in_timer);
  return false;
}

bool idle_hook(Pc& pc, Registers& regs) {
  auto& image = own_record<ResidentImage>(pc);
  enable_interrupts(pc);
  if (image.core_flags.any(CoreFlag::in_timer, CoreFlag::in_idle, CoreFlag::in_key_wait_idle,
                           CoreFlag::popup_active)) {
    return true;
  }
  image.core_flags.set(CoreFlag::in_idle);
  if (image.request_flags.has(RequestFlag::dump_requested) && is_safe_to_pop_up(pc, image)) {
    serve_request(pc, image, regs, CoreFlag::in_idle);
  }
  image.core_flags.clear(CoreFlag::in_idle);
  // Other programs hooked here run after every idle call, whether a dump ran or not.
  return true;
}

bool disk_hook(Pc& pc, Registers& regs) {
  auto& image = own_record<ResidentImage>(pc);
  image.core_flags.set(CoreFlag::in_disk);
  call_as_interrupt(pc, image.previous.disk, regs);
  image.core_flags.clear(CoreFlag::in_disk);
  return false;  // the caller gets the BIOS's registers and flags, carry included
}

bool is_safe_to_pop_up(Pc& pc, const ResidentImage& image) {
  if (image.core_flags.any(CoreFlag::in_keyboard, CoreFlag::in_disk, CoreFlag::in_key_wait_idle)) {
    return false;
  }
  // No hardware interrupt handler may be half-way through. The calls between the write and the
  // read outlast the few instructions the controller needs to switch its read register.
  out_byte(pc, port::pic_command, pic::read_in_service);
  if (in_byte(pc, port::pic_command) != 0)
    return false;
  const auto dos_busy = static_cast<std::uint8_t>(read_byte(pc, image.indos_ptr) |
                                                  read_byte(pc, image.critical_error_ptr));
  // From the idle hook DOS may be waiting in a console call (InDOS = 1).
  const bool dos_free = dos_busy == 0 || (image.core_flags.has(CoreFlag::in_idle) && dos_busy == 1);
  if (!dos_free)
    return false;
  return read_byte(pc, bios_data::print_screen_status) != bios_data::print_screen_running;
}

}  // namespace huetrace
