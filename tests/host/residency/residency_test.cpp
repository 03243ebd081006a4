// SPDX-License-Identifier: MIT
// The resident machine's loop on the real clock: ticks as they fall, keyboard bytes on their
// schedule, a queue that says when it is full.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include "host/residency/residency.h"
#include "host/residency/residency_printer.h"
#include "pc/ht/installer/installer.h"
#include "pc/ht/resident/resident_image.h"
#include "platform/pc_layout.h"
#include "tests/host/bounded_wait.h"
#include "tests/host/residency/allocation_count.h"
#include "tests/host/residency/residency_test_support.h"

namespace huetrace::host {
namespace {

struct Fixture {
  Fixture() : pc(config()) {
    resident = &testing::install_test_resident(pc);
    auto listening = LinkServer::open(folder.path() / "ht.sock");
    server = std::make_unique<LinkServer>(std::move(*listening));
    machine = std::make_unique<ResidentMachine>(pc, *server);
    machine->attach_printer(0, printer);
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
  // Takes every byte at once: a port without a printer spends a tick on each byte, and the keys
  // that fall due meanwhile would arrive inside that tick's printing, seen only after it.
  struct : PrinterSink {
    bool take(std::uint8_t) override { return true; }
  } printer;
  std::unique_ptr<LinkServer> server;
  std::unique_ptr<ResidentMachine> machine;
};

TEST(ResidentMachine, TicksArriveAsTheyFallAndNoSooner) {
  Fixture fixture;
  const std::uint16_t first = fixture.ticks();
  const auto start = std::chrono::steady_clock::now();
  const auto give_up = start + testing::hang_limit;
  while (static_cast<std::uint16_t>(fixture.ticks() - first) < 4 &&
         std::chrono::steady_clock::now() < give_up) {
    fixture.machine->run_once(std::chrono::seconds(1));
  }
  ASSERT_GE(static_cast<std::uint16_t>(fixture.ticks() - first), 4) << "the ticks stopped";
  // Four ticks take at least three periods after the first.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3 * vpc::Timer::period());
}

// Inputs are read as they become ready; one that ended is no longer watched, and one that a
// reading watches is read from the next turn on.
TEST(ResidentMachine, WatchedInputsAreReadUntilTheyEnd) {
  Fixture fixture;
  int first[2], second[2];
  ASSERT_EQ(::pipe(first), 0);
  ASSERT_EQ(::pipe(second), 0);
  std::string read_first, read_second;
  const auto reader = [](int fd, std::string& into) {
    char byte = 0;
    if (::read(fd, &byte, 1) != 1)
      return false;
    into.push_back(byte);
    return true;
  };
  ASSERT_TRUE(fixture.machine->watch_input(first[0], [&] {
    if (read_first.empty())
      fixture.machine->watch_input(second[0], [&] { return reader(second[0], read_second); });
    return reader(first[0], read_first);
  }));
  const auto turn = [&] { fixture.machine->run_once(std::chrono::milliseconds(0)); };
  ASSERT_EQ(::write(first[1], "a", 1), 1);
  turn();
  ASSERT_EQ(::write(second[1], "b", 1), 1);
  ASSERT_EQ(::write(first[1], "c", 1), 1);
  turn();
  ::close(first[1]);
  turn();  // ends the first
  ASSERT_EQ(::write(second[1], "d", 1), 1);
  turn();
  EXPECT_EQ(read_first, "ac");
  EXPECT_EQ(read_second, "bd");
  // Only the second is left: all but one of the places are free.
  std::size_t watched = 0;
  while (fixture.machine->watch_input(second[0], [] { return true; }))
    ++watched;
  EXPECT_EQ(watched, ResidentMachine::max_inputs - 1);
  for (const int fd : {first[0], second[0], second[1]})
    ::close(fd);
}

TEST(ResidentMachine, KeyboardBytesKeepTheirSpacing) {
  Fixture fixture;
  link::KeyBytes keys;
  keys.spacing_ms = 100;
  keys.count = 3;
  keys.bytes = {0x2A, 0xAA, 0x2A};
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(fixture.machine->take_keys(keys), 3u);
  std::vector<std::chrono::steady_clock::duration> arrivals;
  const auto give_up = start + testing::hang_limit;
  while (arrivals.size() < 3 && std::chrono::steady_clock::now() < give_up) {
    fixture.machine->run_once(std::chrono::seconds(1));
    while (arrivals.size() < fixture.resident->key_count)
      arrivals.push_back(std::chrono::steady_clock::now() - start);
  }
  ASSERT_EQ(arrivals.size(), 3u) << "not every key byte arrived";
  EXPECT_EQ(fixture.resident->keys[0], 0x2A);
  EXPECT_EQ(fixture.resident->keys[1], 0xAA);
  EXPECT_EQ(fixture.resident->keys[2], 0x2A);
  EXPECT_GE(arrivals[1] - arrivals[0], std::chrono::milliseconds(90));
  EXPECT_GE(arrivals[2] - arrivals[1], std::chrono::milliseconds(90));
}

// A sender that hung up: its bytes not fed yet are dropped, in their turn, and the next sender's
// come at once rather than after them; the count still answers every sender in order.
TEST(ResidentMachine, KeysOfASenderThatHasGoneAreDroppedAndThoseBehindMoveUp) {
  Fixture fixture;
  link::KeyBytes gone;
  gone.spacing_ms = 4000;  // its last byte would be due 8 seconds from now
  gone.count = 3;
  gone.bytes = {0x39, 0xB9, 0x39};
  link::KeyBytes next;
  next.count = 2;
  next.bytes = {0x2A, 0xAA};
  ASSERT_EQ(fixture.machine->take_keys(gone), 3u);
  ASSERT_EQ(fixture.machine->take_keys(next), 5u);
  fixture.machine->run_once(std::chrono::nanoseconds{0});  // the first byte is due at once
  fixture.machine->drop_keys(3);
  const auto start = std::chrono::steady_clock::now();
  while (fixture.machine->keys_fed() < 5 &&
         std::chrono::steady_clock::now() - start < testing::hang_limit) {
    fixture.machine->run_once(std::chrono::milliseconds(100));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(fixture.machine->keys_fed(), 5u);
  EXPECT_EQ(std::vector(fixture.resident->keys.begin(),
                        fixture.resident->keys.begin() + fixture.resident->key_count),
            (std::vector<std::uint8_t>{0x39, 0x2A, 0xAA}));
}

// Bytes are refused, and nothing of them taken, when the queue cannot hold them or when the bytes
// before them would keep them waiting longer than a sender waits for its answer.
TEST(ResidentMachine, KeysThatCannotBeFedInTimeAreRefusedWhole) {
  struct Case {
    const char* what;
    std::uint16_t spacing_ms;
    std::size_t requests_taken;  // of 64 bytes each, before one more is refused
  };
  const Case cases[] = {
      {"the queue is full", 0, ResidentMachine::key_queue_size / link::max_key_bytes},
      {"the bytes before wait 12.6 s", 200, 1},
      {"the bytes before wait 6.3 s, then 12.6 s", 100, 2},
  };
  for (const Case& c : cases) {
    Fixture fixture;
    link::KeyBytes keys;
    keys.spacing_ms = c.spacing_ms;
    keys.count = link::max_key_bytes;
    for (std::size_t i = 0; i < c.requests_taken; ++i)
      ASSERT_EQ(fixture.machine->take_keys(keys), (i + 1) * link::max_key_bytes) << c.what;
    keys.count = 1;
    EXPECT_EQ(fixture.machine->take_keys(keys), std::nullopt) << c.what;
    EXPECT_EQ(fixture.machine->keys_fed(), 0u) << c.what;
  }
}

TEST(ResidentMachine, PlaysTheSpeakerEdgesItRecordedAndForgetsThem) {
  Fixture fixture;
  out_byte(fixture.pc, port::speaker, 0x4C);
  out_byte(fixture.pc, port::speaker, 0x4E);
  ASSERT_EQ(fixture.pc.speaker_writes().size(), 2u);
  fixture.machine->run_once(std::chrono::nanoseconds{0});
  EXPECT_TRUE(fixture.pc.speaker_writes().empty());
}

// A stop (SIGTERM) in the middle of a dump that a stalled printer makes last for seconds: the loop
// ends at once, and the printers have their last chance.
TEST(ResidentMachine, StopEndsTheLoopAtOnceEvenDuringADump) {
  struct StallingPrinter final : PrinterSink {
    bool take(std::uint8_t) override { return ++offered <= 3; }  // then a tick for each byte
    std::atomic<int> offered{0};
  } stalling;
  Fixture fixture;
  fixture.machine->attach_printer(0, stalling, [] {});
  int stops_seen = 0;
  fixture.machine->on_stop([&] { ++stops_seen; });
  fixture.resident->bytes_to_print = 200;  // at the next tick: 197 refusals, 11 seconds
  volatile std::sig_atomic_t stop = 0;
  testing::BoundedThread loop("the resident machine's run", [&] { fixture.machine->run(stop); });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (stalling.offered < 5 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto stopped = std::chrono::steady_clock::now();
  stop = 1;
  loop.join();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(1));
  EXPECT_LT(stalling.offered, 30) << "the dump went on after the stop";
  EXPECT_EQ(stops_seen, 1);
}

// Asked over the link to stop, the machine lets its next tick come: the dump that tick begins is
// printed whole, or left where it is once its time after the stop is over.
TEST(ResidentMachine, StopAskedByACallerLetsTheNextTicksDumpEndInItsTime) {
  struct CountingPrinter final : PrinterSink {
    bool take(std::uint8_t) override { return ++offered <= taken_at_most; }
    int offered = 0;
    int taken_at_most = 0;
  };
  const volatile std::sig_atomic_t no_signal = 0;
  {
    Fixture fixture;
    CountingPrinter printer;
    printer.taken_at_most = 1000;
    fixture.machine->attach_printer(0, printer, [] {});
    fixture.resident->bytes_to_print = 50;
    fixture.machine->stop();
    fixture.machine->run(no_signal);
    EXPECT_EQ(printer.offered, 50) << "the dump asked for before the stop was not printed whole";
  }
  {
    Fixture fixture;
    CountingPrinter stalling;  // then a tick for each byte: 200 bytes take 11 seconds
    stalling.taken_at_most = 3;
    fixture.machine->attach_printer(0, stalling, [] {});
    fixture.resident->bytes_to_print = 200;
    const auto start = std::chrono::steady_clock::now();
    fixture.machine->stop();
    testing::BoundedThread loop("the resident machine's run",
                                [&] { fixture.machine->run(no_signal); });
    loop.join();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, ResidentMachine::dump_time_after_stop);
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_LT(stalling.offered, 30) << "the dump went on long after the stop";
  }
}

// HT installed by its installer on a machine of scripted time, its LPT1 a file that stays open.
struct HtFixture {
  HtFixture() {
    pc.start_program<ResidentImage>("");
    install_ht(pc);
    installed = pc.program_end() && pc.program_end()->kind == ProgramEndKind::stayed_resident;
    auto listening = LinkServer::open(folder.path() / "ht.sock");
    server = std::make_unique<LinkServer>(std::move(*listening));
    machine = std::make_unique<ResidentMachine>(pc, *server);
    machine->attach_printer(0, printer, [this] { printer.finish_job(); });
  }
  // Ctrl pressed and released twice; the dump comes at the next tick.
  void press_hot_key() {
    static constexpr std::array<std::uint8_t, 4> ctrl_twice = {0x1D, 0x9D, 0x1D, 0x9D};
    pc.queue_scan_codes(ctrl_twice);
  }
  // The dump and the loop's turn after it, which delivers what it printed.
  void run_dump() {
    pc.advance_ticks(2);
    machine->run_once(std::chrono::nanoseconds{0});
  }
  std::uintmax_t printed() const { return std::filesystem::file_size(lpt1); }

  testing::TemporaryFolder folder;
  const std::filesystem::path lpt1 = folder.path() / "LPT1.PRN";
  Pc pc;
  ResidentPrinter printer{"file:" + lpt1.string()};
  std::unique_ptr<LinkServer> server;
  std::unique_ptr<ResidentMachine> machine;
  bool installed = false;
};

TEST(ResidentMachine, TicksAndDumpsAllocateNothingOnceThePrinterIsOpen) {
  HtFixture ht;
  ASSERT_TRUE(ht.installed);
  ht.press_hot_key();
  ht.run_dump();  // opens LPT1.PRN
  const std::uintmax_t one_dump = ht.printed();
  ASSERT_GT(one_dump, 0u);

  // The keyboard controller's queue of bytes from outside is the host's, not the machine's.
  ht.press_hot_key();
  const testing::AllocationCount count;
  ht.run_dump();
  ht.pc.advance_ticks(100);
  for (int turn = 0; turn < 100; ++turn)
    ht.machine->run_once(std::chrono::nanoseconds{0});
  EXPECT_EQ(count.allocations(), 0u);
  EXPECT_EQ(ht.printed(), 2 * one_dump);
}

}  // namespace
}  // namespace huetrace::host
