// SPDX-License-Identifier: MIT
// Programs on the virtual PC: the PSP and record a load builds, and which record a running
// handler sees.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

struct Record {
  std::uint32_t marker = 0;
  std::array<std::uint8_t, 300> bytes{};
  Vector previous{};
  std::uint32_t seen_marker = 0;
};

TEST(Programs, LoadBuildsPspTailEnvironmentAndRecord) {
  Pc pc;
  Record& record = pc.start_program<Record>(" HT.CFG");
  const std::uint16_t psp = pc.current_psp();

  EXPECT_EQ(far_address(pc, &record), (FarPtr{0x100, psp}));
  EXPECT_EQ(program_data(pc), &record);
  EXPECT_EQ(call_registers(pc).ds, psp);

  const FarPtr tail{psp::command_tail, psp};
  ASSERT_EQ(read_byte(pc, tail), 7);
  for (std::uint16_t i = 0; i < 7; ++i)
    EXPECT_EQ(read_byte(pc, tail.plus(1 + i)), " HT.CFG"[i]);
  EXPECT_EQ(read_byte(pc, tail.plus(8)), 0x0D);
  EXPECT_EQ(get_dta(pc), (FarPtr{psp::default_dta, psp}));

  const std::uint16_t environment = read_word(pc, FarPtr{psp::environment_segment, psp});
  const auto block = pc.memory_block(environment);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->owner, psp);
  const auto program_block = pc.memory_block(psp);
  ASSERT_TRUE(program_block);
  EXPECT_GE(program_block->paragraphs * 16u, 0x100 + sizeof(Record));
}

TEST(Programs, RecordIsValueInitialisedOverStaleMemory) {
  Pc pc;
  Record& first = pc.start_program<Record>("");
  first.marker = 0xDEADBEEF;
  first.bytes.fill(0xAA);
  terminate(pc, 0);  // frees the block, so the next program is loaded at the same place
  Record& second = pc.start_program<Record>("");
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.marker, 0u);
  EXPECT_EQ(second.bytes[299], 0);
}

TEST(Programs, HandlerSeesItsOwnersRecordWhileAnotherProgramRuns) {
  Pc pc;
  Record& resident = pc.start_program<Record>("");
  resident.marker = 1;
  const Handler hook = [](Pc& machine, Registers&) {
    auto& own = own_record<Record>(machine);
    own.seen_marker = own.marker;
    return true;
  };
  resident.previous = get_vector(pc, 0x1C);
  set_vector(pc, 0x1C, handler_vector(pc, hook, resident.previous));
  stay_resident(pc, 0x100, 0);

  Record& foreground = pc.start_program<Record>("");
  foreground.marker = 2;
  EXPECT_NE(&foreground, &resident);
  pc.advance_ticks(1);  // int 08h calls int 1Ch
  EXPECT_EQ(resident.seen_marker, 1u);
  EXPECT_EQ(foreground.seen_marker, 0u);
  EXPECT_EQ(program_data(pc), &foreground);
}

TEST(Programs, FarAddressOutsideTheProgramSegmentIsAFault) {
  Pc pc;
  pc.start_program<Record>("");
  int on_host_stack = 0;
  EXPECT_THROW(far_address(pc, &on_host_stack), MachineFault);
}

TEST(Programs, MachineWithoutProgramRefusesProgramCalls) {
  Pc pc;
  EXPECT_THROW(program_data(pc), MachineFault);
}

}  // namespace
}  // namespace huetrace
