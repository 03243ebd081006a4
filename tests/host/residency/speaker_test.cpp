// SPDX-License-Identifier: MIT
// Tones read back from the speaker port's recorded writes.
#include <gtest/gtest.h>

#include <vector>

#include "host/residency/speaker.h"
#include "platform/pc_layout.h"

namespace huetrace::host {
namespace {

using std::chrono::microseconds;

constexpr std::uint8_t cone_out = speaker_bit::speaker_data;

// `changes` writes that flip the speaker bit every `half` from `start`, starting with it set.
void burst(std::vector<SpeakerWrite>& writes, microseconds start, microseconds half, int changes) {
  for (int i = 0; i < changes; ++i)
    writes.push_back(SpeakerWrite{start + i * half, i % 2 == 0 ? cone_out : std::uint8_t{0}});
}

std::vector<SpeakerTone> tones_of(const std::vector<SpeakerWrite>& writes, std::size_t room = 16) {
  std::vector<SpeakerTone> tones(room);
  tones.resize(speaker_tones(writes, tones));
  return tones;
}

TEST(SpeakerTones, TwoBurstsOfDifferentPaceAreTwoTones) {
  std::vector<SpeakerWrite> writes;
  burst(writes, microseconds(0), microseconds(50), 20);
  // The next burst starts one of its own half-periods after the last change.
  burst(writes, microseconds(19 * 50 + 20), microseconds(20), 20);
  EXPECT_EQ(tones_of(writes), (std::vector<SpeakerTone>{{10000, microseconds(19 * 50)},
                                                        {25000, microseconds(20 * 20)}}));
}

TEST(SpeakerTones, OnlyChangesOfTheHandDrivenBitCount) {
  std::vector<SpeakerWrite> writes;
  for (int i = 0; i < 10; ++i) {
    const microseconds at(i * 100);
    const std::uint8_t level = i % 2 == 0 ? cone_out : 0;
    writes.push_back(SpeakerWrite{at, level});
    writes.push_back(SpeakerWrite{at + microseconds(10), level});  // the same level again
  }
  EXPECT_EQ(tones_of(writes), (std::vector<SpeakerTone>{{5000, microseconds(900)}}));

  // With the timer gate on, the bit drives the timer's tone, which this record does not hold.
  std::vector<SpeakerWrite> gated;
  for (int i = 0; i < 10; ++i) {
    gated.push_back(SpeakerWrite{microseconds(i * 100),
                                 static_cast<std::uint8_t>(speaker_bit::timer_gate | cone_out)});
    gated.push_back(SpeakerWrite{microseconds(i * 100 + 50), speaker_bit::timer_gate});
  }
  EXPECT_TRUE(tones_of(gated).empty());
}

TEST(SpeakerTones, ALongPauseSeparatesTonesAndIsNoToneItself) {
  std::vector<SpeakerWrite> writes;
  burst(writes, microseconds(0), microseconds(100), 10);  // ends with the bit clear
  burst(writes, microseconds(500'000), microseconds(100), 10);
  const auto tones = tones_of(writes);
  EXPECT_EQ(tones,
            (std::vector<SpeakerTone>{{5000, microseconds(900)}, {5000, microseconds(900)}}));
  EXPECT_EQ(tones_of(writes, 1).size(), 1u);  // no more than there is room for
  EXPECT_TRUE(tones_of({}).empty());
}

TEST(HostSpeaker, WithoutADevicePlayingIsSilentAndImmediate) {
  const HostSpeaker none;
  EXPECT_FALSE(none.can_sound());
  HostSpeaker quiet;
  const SpeakerTone long_tone{440, std::chrono::seconds(5)};
  const auto start = std::chrono::steady_clock::now();
  quiet.play({&long_tone, 1});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
}  // namespace huetrace::host
