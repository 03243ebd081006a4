// One INT round trip on the virtual PC: a program's hook in front of the BIOS, as HT's hooks sit
// in front of every service the dump engine calls.
#include <benchmark/benchmark.h>

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

struct HookRecord {
  Vector previous{};
};

void interrupt_round_trip(benchmark::State& state) {
  Pc pc;
  auto& record = pc.start_program<HookRecord>("");
  record.previous = get_vector(pc, 0x10);
  const Handler pass_on = [](Pc&, Registers&) { return true; };
  set_vector(pc, 0x10, handler_vector(pc, pass_on, record.previous));
  set_video_mode(pc, 0x0D);
  for (auto _ : state)
    benchmark::DoNotOptimize(read_pixel(pc, 0, 100, 100));
}
BENCHMARK(interrupt_round_trip);

}  // namespace
}  // namespace huetrace
