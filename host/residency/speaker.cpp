// SPDX-License-Identifier: MIT
#include "host/residency/speaker.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/pc_layout.h"

namespace huetrace::host {

namespace {

constexpr std::uint32_t timer_input_hz = 1193182;
// A pause this long between two changes ends a tone.
constexpr std::chrono::milliseconds longest_half_period{25};
// Changes belong to one tone while their spacing stays within a quarter of the tone's first.
constexpr int pace_tolerance_divisor = 4;
// The most a dropped request's sound is played for, whatever the record holds.
constexpr std::chrono::seconds longest_sound{2};

bool speaker_bit(std::uint8_t value) {
  return (value & speaker_bit::speaker_data) != 0;
}
bool timer_gated(std::uint8_t value) {
  return (value & speaker_bit::timer_gate) != 0;
}

std::uint32_t hertz_of(std::chrono::nanoseconds half_period) {
  const auto period = 2 * half_period.count();
  return period <= 0 ? 0 : static_cast<std::uint32_t>(1'000'000'000 / period);
}

bool has_bit(const std::uint8_t* bits, unsigned bit) {
  return (bits[bit / 8] & (1u << (bit % 8))) != 0;
}

}  // namespace

std::size_t speaker_tones(std::span<const SpeakerWrite> writes, std::span<SpeakerTone> tones) {
  std::size_t count = 0;
  bool level = false;
  std::optional<std::chrono::nanoseconds> last_change;
  std::chrono::nanoseconds pace{0};  // half-period of the tone being gathered
  std::chrono::nanoseconds length{0};
  const auto finish_tone = [&] {
    if (length.count() > 0 && count < tones.size())
      tones[count++] = SpeakerTone{hertz_of(pace), length};
    length = std::chrono::nanoseconds{0};
  };
  for (const SpeakerWrite& write : writes) {
    const bool bit = speaker_bit(write.value) && !timer_gated(write.value);
    if (bit == level)
      continue;
    level = bit;
    if (last_change) {
      const auto half = write.time - *last_change;
      const bool same_tone = length.count() > 0 && (half - pace) * pace_tolerance_divisor <= pace &&
                             (pace - half) * pace_tolerance_divisor <= pace;
      if (!same_tone)
        finish_tone();
      if (half <= longest_half_period) {
        if (length.count() == 0)
          pace = half;
        length += half;
      }
    }
    last_change = write.time;
  }
  finish_tone();
  return count;
}

HostSpeaker HostSpeaker::open() {
  // The console's tone call needs a virtual console: there is one only on a machine's own screen.
  for (const char* console : {"/dev/console", "/dev/tty0"}) {
    UniqueFd fd(::open(console, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (fd && ::ioctl(fd.get(), KIOCSOUND, 0) == 0)
      return HostSpeaker(std::move(fd), Kind::console);
  }
  for (int index = 0; index < 32; ++index) {
    const std::string path = "/dev/input/event" + std::to_string(index);
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
      continue;
    std::uint8_t events[(EV_MAX + 7) / 8] = {};
    std::uint8_t sounds[(SND_MAX + 7) / 8] = {};
    if (::ioctl(fd.get(), EVIOCGBIT(0, sizeof events), events) >= 0 && has_bit(events, EV_SND) &&
        ::ioctl(fd.get(), EVIOCGBIT(EV_SND, sizeof sounds), sounds) >= 0 &&
        has_bit(sounds, SND_TONE)) {
      return HostSpeaker(std::move(fd), Kind::input_device);
    }
  }
  return HostSpeaker();
}

void HostSpeaker::sound(std::uint32_t hertz) {
  if (kind_ == Kind::console) {
    const unsigned long count = hertz == 0 ? 0 : timer_input_hz / hertz;
    ::ioctl(device_.get(), KIOCSOUND, count);
    return;
  }
  input_event event{};
  event.type = EV_SND;
  event.code = SND_TONE;
  event.value = static_cast<int>(hertz);
  [[maybe_unused]] const auto written = ::write(device_.get(), &event, sizeof event);
}

void HostSpeaker::play(std::span<const SpeakerTone> tones) {
  if (!device_)
    return;
  std::chrono::nanoseconds played{0};
  for (const SpeakerTone& tone : tones) {
    if (played >= longest_sound)
      break;
    sound(tone.hertz);
    std::this_thread::sleep_for(tone.length);
    played += tone.length;
  }
  sound(0);
}

}  // namespace huetrace::host
