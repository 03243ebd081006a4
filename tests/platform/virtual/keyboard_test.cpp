// SPDX-License-Identifier: MIT
// The keyboard path: scan-code bytes as IRQ 1, the BIOS's translation into its buffer, int 16h.
#include <gtest/gtest.h>

#include <vector>

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

struct Program {};

struct KeyCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  bool extended;
  std::uint8_t scan_code, character;
};

class ScanCodes : public testing::TestWithParam<KeyCase> {};

TEST_P(ScanCodes, ReachTheBufferAsTheBiosKeystroke) {
  const KeyCase& c = GetParam();
  SCOPED_TRACE(c.what);
  Pc pc;
  pc.start_program<Program>("");
  pc.queue_scan_codes(c.bytes);
  poll_interrupts(pc);
  const Keystroke waiting = check_keystroke(pc, c.extended);
  ASSERT_TRUE(waiting.available);
  const Keystroke key = read_keystroke(pc, c.extended);
  EXPECT_EQ(key.scan_code, c.scan_code);
  EXPECT_EQ(key.character, c.character);
  EXPECT_EQ(waiting.scan_code, key.scan_code);
  EXPECT_FALSE(check_keystroke(pc, c.extended).available);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScanCodes,
    testing::Values(KeyCase{"a", {0x1E, 0x9E}, false, 0x1E, 'a'},
                    KeyCase{"shift a", {0x2A, 0x1E, 0x9E, 0xAA}, false, 0x1E, 'A'},
                    KeyCase{"caps lock a", {0x3A, 0xBA, 0x1E}, false, 0x1E, 'A'},
                    KeyCase{"ctrl c", {0x1D, 0x2E, 0xAE, 0x9D}, false, 0x2E, 0x03},
                    KeyCase{"alt x", {0x38, 0x2D}, false, 0x2D, 0x00},
                    KeyCase{"enter", {0x1C}, false, 0x1C, 0x0D},
                    KeyCase{"escape", {0x01}, false, 0x01, 0x1B},
                    KeyCase{"F1", {0x3B}, false, 0x3B, 0x00},
                    KeyCase{"shift F2", {0x36, 0x3C}, false, 0x55, 0x00},
                    KeyCase{"keypad up", {0x48}, false, 0x48, 0x00},
                    KeyCase{"num lock keypad 8", {0x45, 0xC5, 0x48}, false, 0x48, '8'},
                    KeyCase{"grey up, original call", {0xE0, 0x48, 0xE0, 0xC8}, false, 0x48, 0x00},
                    KeyCase{"grey up, extended call", {0xE0, 0x48}, true, 0x48, 0xE0},
                    KeyCase{
                        "fake shift around grey key", {0xE0, 0x2A, 0xE0, 0x47}, true, 0x47, 0xE0},
                    KeyCase{"keypad enter, extended call", {0xE0, 0x1C}, true, 0xE0, 0x0D},
                    KeyCase{"keypad enter, original call", {0xE0, 0x1C}, false, 0x1C, 0x0D}));

TEST(Keyboard, BytesArriveOneInterruptAtATimeInOrder) {
  Pc pc;
  pc.start_program<Program>("");
  const std::vector<std::uint8_t> word{0x23, 0xA3, 0x17, 0x97};  // "hi"
  pc.queue_scan_codes(word);
  poll_interrupts(pc);
  EXPECT_EQ(read_keystroke(pc).character, 'h');
  EXPECT_EQ(read_keystroke(pc).character, 'i');
}

TEST(Keyboard, ShiftReleaseEndsShift) {
  Pc pc;
  pc.start_program<Program>("");
  const std::vector<std::uint8_t> bytes{0x2A, 0xAA, 0x1E};
  pc.queue_scan_codes(bytes);
  poll_interrupts(pc);
  EXPECT_EQ(read_keystroke(pc).character, 'a');
}

TEST(Keyboard, CheckOnEmptyBufferSetsZeroFlagAndKeepsAx) {
  Pc pc;
  pc.start_program<Program>("");
  for (const std::uint8_t function : {0x01, 0x11}) {
    Registers regs = call_registers(pc);
    regs.ax = make_word(function, 0x42);
    interrupt(pc, 0x16, regs);
    EXPECT_TRUE(regs.zero());
    EXPECT_EQ(regs.ax, make_word(function, 0x42));
  }
}

TEST(Keyboard, UnknownFunctionReturnsAxUnchanged) {
  Pc pc;
  pc.start_program<Program>("");
  ASSERT_TRUE(pc.type_keystroke(0x1E, 'a'));
  for (const std::uint16_t ax : {0x3F3F, 0x5544, 0x5354, 0x0200, 0xFF00}) {
    Registers regs = call_registers(pc);
    regs.ax = ax;
    interrupt(pc, 0x16, regs);
    EXPECT_EQ(regs.ax, ax);
  }
  EXPECT_TRUE(check_keystroke(pc).available);  // and the key stays
}

TEST(Keyboard, BufferHoldsFifteenKeystrokes) {
  Pc pc;
  pc.start_program<Program>("");
  for (int i = 0; i < 15; ++i)
    EXPECT_TRUE(pc.type_keystroke(0x02, static_cast<std::uint8_t>('a' + i)));
  EXPECT_FALSE(pc.type_keystroke(0x03, 'z'));
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(read_keystroke(pc).character, 'a' + i);
  EXPECT_TRUE(pc.type_keystroke(0x03, 'z'));  // the ring wraps
  EXPECT_EQ(read_keystroke(pc).character, 'z');
}

TEST(KeyWait, TicksPassUntilAWaitHookTypesAKey) {
  Pc pc;
  pc.start_program<Program>("");
  int steps = 0;
  pc.add_wait_hook([&steps](Pc& machine) {
    if (++steps == 4)
      machine.type_keystroke(0x1C, 0x0D);
  });
  const Keystroke key = read_keystroke(pc);
  EXPECT_EQ(key.character, 0x0D);
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(read_word(pc, bios_data::tick_count_low), 3);  // one tick per idle step
}

TEST(KeyWait, ScanCodesQueuedByAHookArriveAsInterrupts) {
  Pc pc;
  pc.start_program<Program>("");
  pc.add_wait_hook([](Pc& machine) {
    const std::vector<std::uint8_t> bytes{0x2A, 0x10, 0x90, 0xAA};
    machine.queue_scan_codes(bytes);
  });
  EXPECT_EQ(read_keystroke(pc).character, 'Q');
}

TEST(KeyWait, WaitWithoutInputThrowsAfterTheIdleLimit) {
  MachineConfig config;
  config.idle_tick_limit = 20;
  Pc pc(config);
  pc.start_program<Program>("");
  EXPECT_THROW(read_keystroke(pc), InputExhausted);
  EXPECT_EQ(read_word(pc, bios_data::tick_count_low), 20);
  EXPECT_TRUE(pc.interrupts_enabled());  // the machine is left as it was before the call
}

}  // namespace
}  // namespace huetrace
