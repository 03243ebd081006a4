// SPDX-License-Identifier: MIT
// One INT round trip on the virtual PC: a program's hook in front of the BIOS, as HT's hooks sit
// in front of every service the dump engine calls, on a real clock as the programs run. The
// equipment list is the service that does least, so it shows what the path itself costs; reading
// a pixel is what a graphics dump asks most. Each trip is a function of its own, so that
// callgrind counts its instructions per call (bench/README).
#include <benchmark/benchmark.h>

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

struct HookRecord {
  Vector previous_video{};
  Vector previous_equipment{};
};

Pc& hooked_machine(Pc& pc) {
  auto& record = pc.start_program<HookRecord>("");
  const Handler pass_on = [](Pc&, Registers&) { return true; };
  record.previous_video = get_vector(pc, 0x10);
  set_vector(pc, 0x10, handler_vector(pc, pass_on, record.previous_video));
  record.previous_equipment = get_vector(pc, 0x11);
  set_vector(pc, 0x11, handler_vector(pc, pass_on, record.previous_equipment));
  set_video_mode(pc, 0x0D);
  return pc;
}

MachineConfig real_clock() {
  MachineConfig config;
  config.clock = ClockKind::real_time;
  return config;
}

[[gnu::noinline]] std::uint16_t hooked_equipment_list(Pc& pc) {
  return equipment_list(pc);
}

[[gnu::noinline]] std::uint8_t hooked_read_pixel(Pc& pc) {
  return read_pixel(pc, 0, 100, 100);
}

void interrupt_round_trip(benchmark::State& state) {
  Pc pc(real_clock());
  hooked_machine(pc);
  for (auto _ : state)
    benchmark::DoNotOptimize(hooked_equipment_list(pc));
}
BENCHMARK(interrupt_round_trip);

void read_pixel_round_trip(benchmark::State& state) {
  Pc pc(real_clock());
  hooked_machine(pc);
  for (auto _ : state)
    benchmark::DoNotOptimize(hooked_read_pixel(pc));
}
BENCHMARK(read_pixel_round_trip);

}  // namespace
}  // namespace huetrace
