// SPDX-License-Identifier: MIT
// The primitives of platform/pc.h on the virtual PC: each is the machine's own operation.
#include "platform/pc.h"
#include "platform/virtual/machine.h"

namespace huetrace {

void interrupt(Pc& pc, std::uint8_t number, Registers& regs) {
  pc.interrupt(number, regs);
}
void call_as_interrupt(Pc& pc, Vector handler, Registers& regs) {
  pc.call_as_interrupt(handler, regs);
}
Vector handler_vector(Pc& pc, Handler handler, const Vector& previous) {
  return pc.handler_vector(handler, previous);
}
void* program_data(Pc& pc) {
  return pc.program_data();
}
FarPtr far_address(Pc& pc, const void* inside_program_data) {
  return pc.far_address(inside_program_data);
}
std::uint16_t program_segment(Pc& pc) {
  return pc.program_segment();
}
std::uint8_t read_byte(Pc& pc, FarPtr at) {
  return pc.memory().read_byte(at);
}
void write_byte(Pc& pc, FarPtr at, std::uint8_t value) {
  pc.memory().write_byte(at, value);
}
std::uint16_t read_word(Pc& pc, FarPtr at) {
  return pc.memory().read_word(at);
}
void write_word(Pc& pc, FarPtr at, std::uint16_t value) {
  pc.memory().write_word(at, value);
}
std::uint8_t in_byte(Pc& pc, std::uint16_t port) {
  return pc.in_byte(port);
}
void out_byte(Pc& pc, std::uint16_t port, std::uint8_t value) {
  pc.out_byte(port, value);
}
void disable_interrupts(Pc& pc) {
  pc.disable_interrupts();
}
void enable_interrupts(Pc& pc) {
  pc.enable_interrupts();
}
// Hardware interrupts reach a handler only at safe points, never inside an expression.
void set_bits_indivisibly(std::uint8_t& byte, std::uint8_t bits) {
  byte = static_cast<std::uint8_t>(byte | bits);
}
void clear_bits_indivisibly(std::uint8_t& byte, std::uint8_t bits) {
  byte = static_cast<std::uint8_t>(byte & ~bits);
}
void poll_interrupts(Pc& pc) {
  pc.poll_interrupts();
}
void delay_loop(Pc& pc, std::uint16_t passes) {
  pc.delay_loop(passes);
}
FarPtr switch_stack(Pc& pc, FarPtr top) {
  return pc.switch_stack(top);
}

}  // namespace huetrace
