// SPDX-License-Identifier: MIT
#include "pc/htcfg/resident_link.h"

#include "platform/services.h"

namespace huetrace::resident_link {
namespace {

Registers service_call(Pc& pc, std::uint16_t function, const SettingsBlock* block) {
  Registers regs = call_registers(pc);
  regs.ax = function;
  if (block != nullptr) {
    const FarPtr at = far_address(pc, block);
    regs.ds = at.segment;
    regs.si = at.offset;
  }
  interrupt(pc, 0x16, regs);
  return regs;
}

}  // namespace

std::uint16_t identify(Pc& pc) {
  return service_call(pc, service_function::identify, nullptr).ax;
}

void get_settings(Pc& pc, SettingsBlock& block) {
  service_call(pc, service_function::get_settings, &block);
}

void put_settings(Pc& pc, const SettingsBlock& block) {
  service_call(pc, service_function::put_settings, &block);
}

}  // namespace huetrace::resident_link
