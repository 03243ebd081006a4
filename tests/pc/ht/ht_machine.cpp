// SPDX-License-Identifier: MIT
#include "tests/pc/ht/ht_machine.h"

#include <algorithm>
#include <utility>

#include "pc/ht/installer/hook_handlers.h"
#include "pc/ht/resident/hot_key.h"
#include "platform/pc_layout.h"

namespace huetrace::testing {
namespace {

// The program that sits below HT on the probed vectors: it records each call and goes on to the
// firmware.
struct ProbeProgram {
  std::array<Vector, 256> previous = {};
  Probes* host = nullptr;
  const ResidentImage* ht = nullptr;
};

template <std::uint8_t number>
bool probe_handler(Pc& pc, Registers& regs) {
  const auto& probe = own_record<ProbeProgram>(pc);
  probe.host->calls.push_back(
      ProbedCall{number, regs, read_byte(pc, vpc::Dos::indos_flag),
                 read_byte(pc, vpc::Dos::critical_error_flag),
                 probe.ht != nullptr ? probe.ht->core_flags.byte : std::uint8_t{0}});
  if (probe.host->action)
    probe.host->action(number, regs);
  return true;
}

template <std::size_t... index>
constexpr std::array<Handler, sizeof...(index)> probe_handlers(std::index_sequence<index...>) {
  return {probe_handler<probed_vectors[index]>...};
}

ProbeProgram& start_probes(Pc& pc, Probes& probes) {
  auto& probe = pc.start_program<ProbeProgram>("");
  probe.host = &probes;
  constexpr auto handlers = probe_handlers(std::make_index_sequence<probed_vectors.size()>());
  for (std::size_t i = 0; i < probed_vectors.size(); ++i) {
    const std::uint8_t number = probed_vectors[i];
    probe.previous[number] = get_vector(pc, number);
    set_vector(pc, number, handler_vector(pc, handlers[i], probe.previous[number]));
  }
  return probe;
}

// HT as its installer leaves it: the activation key applied, then the hooks.
ResidentImage& start_ht(Pc& pc, Probes& probes, const HtOptions& options) {
  ProbeProgram& probe = start_probes(pc, probes);
  auto& ht = pc.start_program<ResidentImage>("");
  probe.ht = &ht;
  ht.settings.hot_key = options.hot_key;
  apply_hot_key(ht);
  constexpr std::uint8_t ctrl_c_vector = 0x23;
  const Vector ctrl_c_before = get_vector(pc, ctrl_c_vector);
  hook_resident_handlers(
      pc, ResidentSetup{indos_address(pc), vpc::Dos::critical_error_flag, options.dos.major >= 3,
                        get_psp(pc), get_dta(pc), options.keyboard_intercept});
  // DOS puts int 23h back from the PSP when the installer ends.
  set_vector(pc, ctrl_c_vector, ctrl_c_before);
  return ht;
}

MachineConfig config_for(const HtOptions& options) {
  MachineConfig config;
  config.dos_version = options.dos;
  return config;
}

}  // namespace

ScriptedPrinter::~ScriptedPrinter() {
  if (action)
    ADD_FAILURE() << "the printer's action at byte " << action_at << " never ran";
}

bool ScriptedPrinter::take(std::uint8_t byte) {
  if (refuse_all)
    return false;
  if (refusals > 0) {
    --refusals;
    return false;
  }
  bytes.push_back(byte);
  if (action && bytes.size() == action_at) {
    action_ran_ = true;
    std::exchange(action, nullptr)();
  }
  return true;
}

std::size_t Probes::count(std::uint8_t vector) const {
  return static_cast<std::size_t>(std::count_if(
      calls.begin(), calls.end(), [&](const ProbedCall& call) { return call.vector == vector; }));
}

std::size_t Probes::count(std::uint8_t vector, std::uint8_t ah) const {
  return static_cast<std::size_t>(std::count_if(
      calls.begin(), calls.end(),
      [&](const ProbedCall& call) { return call.vector == vector && call.regs.ah() == ah; }));
}

HtMachine::HtMachine(HtOptions options)
    : pc(config_for(options)),
      ht(start_ht(pc, probes, options)),
      foreground(pc.start_program<Foreground>("")),
      foreground_block(far_address(pc, &foreground.block)) {
  pc.attach_printer(0, &printer);
  set_dta(pc, far_address(pc, foreground.dta.data()));
}

std::array<std::uint8_t, 4> HtMachine::hot_key_codes() const {
  return ht.hot_key_sequence.codes;
}

void HtMachine::keys(const std::vector<std::uint8_t>& codes) {
  pc.queue_scan_codes(codes);
  poll_interrupts(pc);
}

void HtMachine::press_hot_key() {
  const auto codes = hot_key_codes();
  keys(std::vector<std::uint8_t>(codes.begin(), codes.end()));
}

void HtMachine::idle_call() {
  set_indos(1);
  dos_idle(pc);
}

void HtMachine::dump_now(bool inside_dos) {
  press_hot_key();
  if (inside_dos) {
    idle_call();
  } else {
    ticks(1);
  }
}

std::uint8_t HtMachine::indos() {
  return read_byte(pc, vpc::Dos::indos_flag);
}
void HtMachine::set_indos(std::uint8_t value) {
  write_byte(pc, vpc::Dos::indos_flag, value);
}
std::uint8_t HtMachine::critical_error() {
  return read_byte(pc, vpc::Dos::critical_error_flag);
}
void HtMachine::set_critical_error(std::uint8_t value) {
  write_byte(pc, vpc::Dos::critical_error_flag, value);
}
void HtMachine::set_print_screen_running(bool running) {
  write_byte(pc, bios_data::print_screen_status, running ? bios_data::print_screen_running : 0);
}

std::size_t HtMachine::dumps() const {
  constexpr std::uint8_t get_video_mode_function = 0x0F;
  return probes.count(0x10, get_video_mode_function);
}

std::size_t HtMachine::speaker_cycles() const {
  std::size_t rising = 0;
  bool high = false;
  for (const SpeakerWrite& write : pc.speaker_writes()) {
    const bool now_high = (write.value & speaker_bit::speaker_data) != 0;
    if (now_high && !high)
      ++rising;
    high = now_high;
  }
  return rising;
}

Registers HtMachine::foreground_registers() const {
  Registers regs;
  regs.ds = regs.es = foreground_block.segment;
  regs.si = foreground_block.offset;
  return regs;
}

Registers HtMachine::service_call(std::uint16_t ax) {
  Registers regs = foreground_registers();
  regs.ax = ax;
  return service_call(regs);
}

Registers HtMachine::service_call(Registers regs) {
  interrupt(pc, 0x16, regs);
  return regs;
}

}  // namespace huetrace::testing
