// The resident machine's loop on the real clock: ticks as they fall, keyboard bytes on their
// schedule, a queue that says when it is full.
#include <gtest/gtest.h>

#include "host/residency.h"
#include "platform/pc_layout.h"
#include "tests/host/residency_test_support.h"

namespace huetrace::host {
namespace {

struct Fixture {
  Fixture() : pc(config()) {
    resident = &testing::install_test_resident(pc);
    auto listening = LinkServer::open(folder.path() / "ht.sock");
    server = std::make_unique<LinkServer>(std::move(std::get<LinkServer>(listening)));
    machine = std::make_unique<ResidentMachine>(pc, *server);
  }
  static MachineConfig config() {
    MachineConfig real;
    real.clock = ClockKind::real_time;
    real.idle_tick_limit.reset();
    return real;
  }
  std::uint16_t ticks() { return read_word(pc, bios_data::tick_count_low); }

  testing::TemporaryFolder folder;
  Pc pc;
  testing::TestResident* resident = nullptr;
  std::unique_ptr<LinkServer> server;
  std::unique_ptr<ResidentMachine> machine;
};

TEST(ResidentMachine, TicksArriveAsTheyFallAndNoSooner) {
  Fixture fixture;
  const std::uint16_t first = fixture.ticks();
  const auto start = std::chrono::steady_clock::now();
  while (static_cast<std::uint16_t>(fixture.ticks() - first) < 4)
    fixture.machine->run_once(std::chrono::seconds(1));
  // Four ticks take at least three periods after the first.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3 * vpc::Timer::period());
}

TEST(ResidentMachine, KeyboardBytesKeepTheirSpacing) {
  Fixture fixture;
  link::KeyBytes keys;
  keys.spacing_ms = 100;
  keys.count = 3;
  keys.bytes = {0x2A, 0xAA, 0x2A};
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(fixture.machine->take_keys(keys), link::KeyStatus::accepted);
  std::vector<std::chrono::steady_clock::duration> arrivals;
  while (arrivals.size() < 3) {
    fixture.machine->run_once(std::chrono::seconds(1));
    while (arrivals.size() < fixture.resident->key_count)
      arrivals.push_back(std::chrono::steady_clock::now() - start);
  }
  EXPECT_EQ(fixture.resident->keys[0], 0x2A);
  EXPECT_EQ(fixture.resident->keys[1], 0xAA);
  EXPECT_EQ(fixture.resident->keys[2], 0x2A);
  EXPECT_GE(arrivals[1] - arrivals[0], std::chrono::milliseconds(90));
  EXPECT_GE(arrivals[2] - arrivals[1], std::chrono::milliseconds(90));
}

TEST(ResidentMachine, AFullKeyQueueSaysBusyAndTakesNothing) {
  Fixture fixture;
  link::KeyBytes keys;
  keys.spacing_ms = 1000;
  keys.count = link::max_key_bytes;
  for (std::size_t i = 0; i < ResidentMachine::key_queue_size / link::max_key_bytes; ++i)
    ASSERT_EQ(fixture.machine->take_keys(keys), link::KeyStatus::accepted);
  keys.count = 1;
  EXPECT_EQ(fixture.machine->take_keys(keys), link::KeyStatus::busy);
}

}  // namespace
}  // namespace huetrace::host
