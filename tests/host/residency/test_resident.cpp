// SPDX-License-Identifier: MIT
#include "tests/host/residency/test_resident.h"

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace::testing {

namespace {

constexpr std::uint16_t identify = 0x3F3F, put_settings = 0x5544, get_settings = 0x5354;

bool service(Pc& pc, Registers& regs) {
  auto& resident = own_record<TestResident>(pc);
  if (regs.ax != identify && regs.ax != put_settings && regs.ax != get_settings)
    return true;
  resident.printed_when_called = resident.bytes_printed;
  resident.busy_when_called = resident.busy_ms;
  ++resident.service_calls;
  if (regs.ax == identify)
    regs.ax = test_resident_reply;
  else if (regs.ax == put_settings)
    copy_from_far(pc, resident.settings.data(), regs.ds_si(), 42);
  else
    copy_to_far(pc, regs.ds_si(), resident.settings.data(), 42);
  return false;
}

bool keyboard(Pc& pc, Registers&) {
  auto& resident = own_record<TestResident>(pc);
  const std::uint8_t code = in_byte(pc, port::keyboard_data);
  if (resident.key_count < resident.keys.size())
    resident.keys[resident.key_count++] = code;
  return true;
}

bool timer(Pc& pc, Registers& regs) {
  auto& resident = own_record<TestResident>(pc);
  call_as_interrupt(pc, resident.previous_timer, regs);
  if (resident.printing)
    return false;
  resident.printing = true;
  enable_interrupts(pc);
  while (resident.keys_printed < resident.key_count)
    print_character(pc, 0, resident.keys[resident.keys_printed++]);
  for (; resident.busy_ms > 0; --resident.busy_ms)
    delay_loop(pc, 1000);  // 1 ms at the nominal pace
  for (; resident.bytes_to_print > 0; --resident.bytes_to_print) {
    print_character(pc, 0, static_cast<std::uint8_t>('A' + resident.bytes_printed % 26));
    ++resident.bytes_printed;
  }
  resident.printing = false;
  return false;
}

}  // namespace

TestResident& install_test_resident(Pc& pc) {
  TestResident& resident = pc.start_program<TestResident>("");
  resident.previous_service = get_vector(pc, 0x16);
  resident.previous_keyboard = get_vector(pc, 0x09);
  resident.previous_timer = get_vector(pc, 0x08);
  set_vector(pc, 0x16, handler_vector(pc, service, resident.previous_service));
  set_vector(pc, 0x09, handler_vector(pc, keyboard, resident.previous_keyboard));
  set_vector(pc, 0x08, handler_vector(pc, timer, resident.previous_timer));
  stay_resident(pc, static_cast<std::uint16_t>((0x100 + sizeof(TestResident) + 15) / 16), 0);
  return resident;
}

}  // namespace huetrace::testing
