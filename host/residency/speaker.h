// SPDX-License-Identifier: MIT
// The resident machine's speaker on the host: the tones in its recorded port 0x61 writes, played
// through the Linux console's tone call or the PC-speaker input device where the host has one,
// and skipped silently where it has neither.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "host/posix/unique_fd.h"
#include "platform/virtual/machine.h"

namespace huetrace::host {

struct SpeakerTone {
  std::uint32_t hertz = 0;
  std::chrono::nanoseconds length{0};
  friend bool operator==(const SpeakerTone&, const SpeakerTone&) = default;
};

// The tones that the writes make when the program drives the speaker bit by hand (the timer
// gate off): every change of the bit moves the cone, and the time between two changes is half a
// period. A run of changes at a steady pace is one tone; a change after a long pause starts a new
// run. Fills `tones` from the start (as many as fit) and gives how many.
std::size_t speaker_tones(std::span<const SpeakerWrite> writes, std::span<SpeakerTone> tones);

class HostSpeaker {
 public:
  // The first way to sound that this host offers, or none.
  static HostSpeaker open();
  HostSpeaker() = default;

  bool can_sound() const { return static_cast<bool>(device_); }
  // Plays the tones one after the other, taking as long as they last; silent without a device.
  void play(std::span<const SpeakerTone> tones);

 private:
  enum class Kind { console, input_device };
  HostSpeaker(UniqueFd device, Kind kind) : device_(std::move(device)), kind_(kind) {}
  void sound(std::uint32_t hertz);

  UniqueFd device_;
  Kind kind_ = Kind::console;
};

}  // namespace huetrace::host
