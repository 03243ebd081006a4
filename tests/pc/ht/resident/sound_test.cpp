// SPDX-License-Identifier: MIT
// The warble, as the speaker port sees it.
#include "pc/ht/resident/sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/pc_layout.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

using std::chrono::microseconds;

struct ExpectedBurst {
  std::uint16_t half_period;
  std::uint16_t cycles;
};

// Checks that `writes` are these bursts in order: each cycle a low write, `half_period` passes,
// a high write, `half_period` passes; after each burst the port's value from before it.
void expect_bursts(const std::vector<SpeakerWrite>& writes, std::uint8_t before,
                   const std::vector<ExpectedBurst>& bursts, microseconds pass) {
  const auto low =
      static_cast<std::uint8_t>(before & ~(speaker_bit::timer_gate | speaker_bit::speaker_data));
  const auto high = static_cast<std::uint8_t>(low | speaker_bit::speaker_data);
  std::size_t at = 0;
  for (const ExpectedBurst& burst : bursts) {
    const auto half = burst.half_period * pass;
    for (std::uint16_t cycle = 0; cycle < burst.cycles; ++cycle) {
      ASSERT_LT(at + 2, writes.size());
      EXPECT_EQ(writes[at].value, low);
      EXPECT_EQ(writes[at + 1].value, high);
      EXPECT_EQ(writes[at + 1].time - writes[at].time, half);
      EXPECT_EQ(writes[at + 2].time - writes[at + 1].time, half);
      at += 2;
    }
    EXPECT_EQ(writes[at].value, before);
    ++at;
  }
  EXPECT_EQ(at, writes.size());
}

TEST(SpeakerBurst, DrivesTheSpeakerBitAndPutsThePortBack) {
  Pc pc;
  pc.start_program<std::uint8_t>("");
  out_byte(pc, port::speaker, 0x4D);  // other bits of the port stay as they are
  const std::size_t first = pc.speaker_writes().size();
  speaker_burst(pc, 7, 3);
  const std::vector<SpeakerWrite> writes(pc.speaker_writes().begin() + first,
                                         pc.speaker_writes().end());
  expect_bursts(writes, 0x4D, {{7, 3}}, microseconds(1));
}

TEST(FailureSound, TenLowThenHighWarblesInTheRatioFiveToTwo) {
  MachineConfig config;
  config.delay_pass = microseconds(3);
  Pc pc(config);
  pc.start_program<std::uint8_t>("");
  failure_sound(pc);
  std::vector<ExpectedBurst> bursts;
  for (int repeat = 0; repeat < 10; ++repeat) {
    bursts.push_back({50, 10});
    bursts.push_back({20, 10});
  }
  expect_bursts(pc.speaker_writes(), 0x00, bursts, microseconds(3));
}

}  // namespace
}  // namespace huetrace
