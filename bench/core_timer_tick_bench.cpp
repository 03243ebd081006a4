// SPDX-License-Identifier: MIT
// One idle timer tick through HT's hooked chain: it runs 18.2 times a second for as long as HT is
// resident, with no request pending and no hot-key window open. The bare machine's tick is the
// baseline the hook adds to.
#include <benchmark/benchmark.h>

#include "pc/ht/installer/hook_handlers.h"
#include "pc/ht/resident/hot_key.h"
#include "pc/ht/resident/resident_image.h"
#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

struct Shell {
  std::uint8_t unused = 0;
};

void make_ht_resident(Pc& pc) {
  auto& ht = pc.start_program<ResidentImage>("");
  apply_hot_key(ht);
  hook_resident_handlers(pc, ResidentSetup{indos_address(pc), vpc::Dos::critical_error_flag, true,
                                           get_psp(pc), get_dta(pc)});
  pc.start_program<Shell>("");
}

void idle_timer_tick(benchmark::State& state) {
  Pc pc;
  if (state.range(0) != 0)
    make_ht_resident(pc);
  for (auto _ : state)
    pc.advance_ticks(1);
}
BENCHMARK(idle_timer_tick)->ArgName("ht_resident")->Arg(0)->Arg(1);

}  // namespace
}  // namespace huetrace
