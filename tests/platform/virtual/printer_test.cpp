// SPDX-License-Identifier: MIT
// The BIOS print call and the sinks behind LPT1-3.
#include <gtest/gtest.h>

#include <vector>

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

struct Program {};

// Takes bytes while it has room.
class LimitedSink : public PrinterSink {
 public:
  explicit LimitedSink(std::size_t room) : room_(room) {}
  bool take(std::uint8_t byte) override {
    if (bytes.size() >= room_)
      return false;
    bytes.push_back(byte);
    return true;
  }
  std::vector<std::uint8_t> bytes;

 private:
  std::size_t room_;
};

constexpr std::uint8_t ready = printer_status::not_busy | printer_status::selected;

TEST(Printer, TakenByteReachesTheSinkOfItsPortOnly) {
  Pc pc;
  pc.start_program<Program>("");
  LimitedSink lpt1(10), lpt3(10);
  pc.attach_printer(0, &lpt1);
  pc.attach_printer(2, &lpt3);
  EXPECT_EQ(print_character(pc, 0, 0x1B), ready);
  EXPECT_EQ(print_character(pc, 2, 'r'), ready);
  EXPECT_EQ(lpt1.bytes, (std::vector<std::uint8_t>{0x1B}));
  EXPECT_EQ(lpt3.bytes, (std::vector<std::uint8_t>{'r'}));
}

TEST(Printer, RefusalsAndMissingSinksReportTimeOutAfterTheBiosTimeOut) {
  struct Case {
    const char* what;
    bool attach;
    std::uint16_t port;
  };
  for (const Case c :
       {Case{"refusing sink", true, 1}, Case{"no sink", false, 1}, Case{"no such port", true, 3}}) {
    SCOPED_TRACE(c.what);
    Pc pc;
    pc.start_program<Program>("");
    LimitedSink full(0);
    if (c.attach)
      pc.attach_printer(1, &full);
    const auto before = pc.now();
    const std::uint8_t status = print_character(pc, c.port, 'x');
    EXPECT_NE(status & printer_status::time_out, 0);
    // The time-out took a tick of machine time, and the tick was delivered meanwhile.
    EXPECT_GE(pc.now() - before, vpc::Timer::period());
    EXPECT_EQ(read_word(pc, bios_data::tick_count_low), 1);
  }
}

TEST(Printer, TimeOutIsAMachineSetting) {
  MachineConfig config;
  config.printer_time_out = std::chrono::seconds(2);
  Pc pc(config);
  pc.start_program<Program>("");
  print_character(pc, 0, 'x');
  EXPECT_EQ(pc.now(), std::chrono::seconds(2));
  EXPECT_EQ(read_word(pc, bios_data::tick_count_low), 36);  // 2 s at 18.2 Hz
}

TEST(Printer, SinkThatRecoversTakesTheByteOfferedAgain) {
  Pc pc;
  pc.start_program<Program>("");
  LimitedSink sink(0);
  pc.attach_printer(0, &sink);
  EXPECT_NE(print_character(pc, 0, 'a') & printer_status::time_out, 0);
  sink = LimitedSink(1);
  EXPECT_EQ(print_character(pc, 0, 'a'), ready);
  EXPECT_EQ(sink.bytes, (std::vector<std::uint8_t>{'a'}));
}

}  // namespace
}  // namespace huetrace
