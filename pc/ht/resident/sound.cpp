// SPDX-License-Identifier: MIT
#include "pc/ht/resident/sound.h"

#include "platform/pc_layout.h"

namespace huetrace {
namespace {

constexpr std::uint16_t low_tone_half_period = 50;
constexpr std::uint16_t high_tone_half_period = 20;
constexpr std::uint16_t cycles_per_tone = 10;
constexpr int warble_repeats = 10;

}  // namespace

void speaker_burst(Pc& pc, std::uint16_t half_period, std::uint16_t cycles) {
  const std::uint8_t kept = in_byte(pc, port::speaker);
  // The timer's tone stays gated off; the wave comes from the speaker bit alone.
  const auto low =
      static_cast<std::uint8_t>(kept & ~(speaker_bit::timer_gate | speaker_bit::speaker_data));
  const auto high = static_cast<std::uint8_t>(low | speaker_bit::speaker_data);
  for (std::uint16_t cycle = 0; cycle < cycles; ++cycle) {
    out_byte(pc, port::speaker, low);
    delay_loop(pc, half_period);
    out_byte(pc, port::speaker, high);
    delay_loop(pc, half_period);
  }
  out_byte(pc, port::speaker, kept);
}

void failure_sound(Pc& pc) {
  for (int repeat = 0; repeat < warble_repeats; ++repeat) {
    speaker_burst(pc, low_tone_half_period, cycles_per_tone);
    speaker_burst(pc, high_tone_half_period, cycles_per_tone);
  }
}

}  // namespace huetrace
