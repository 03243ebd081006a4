// SPDX-License-Identifier: MIT
// DOS: version, InDOS and the critical-error byte, vectors, DTA, PSP, Ctrl-Break, extended
// error, memory, character input and how programs end.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

struct Program {
  Vector previous{};
  FarPtr indos{};
  std::uint8_t indos_seen = 0xEE;
  std::uint16_t idle_calls = 0;
  ExtendedError block{};
};

// The installer's search, from its rules: in the InDOS segment, from the InDOS offset and then
// from one byte after it, 8192 words each, the pair 0x80 0x3E with 0xBC seven bytes on; the word
// after the pair is the critical-error byte's offset.
std::optional<FarPtr> find_critical_error_byte(Pc& pc, FarPtr indos) {
  for (std::uint16_t start : {indos.offset, static_cast<std::uint16_t>(indos.offset + 1)}) {
    for (std::uint32_t i = 0; i < 8192; ++i) {
      const FarPtr p{static_cast<std::uint16_t>(start + 2 * i), indos.segment};
      if (read_byte(pc, p) == 0x80 && read_byte(pc, p.plus(1)) == 0x3E &&
          read_byte(pc, p.plus(7)) == 0xBC) {
        return FarPtr{read_word(pc, p.plus(2)), indos.segment};
      }
    }
  }
  return std::nullopt;
}

TEST(Dos, CompareInstructionLeadsToTheCriticalErrorByte) {
  Pc pc;
  pc.start_program<Program>("");
  const FarPtr indos = indos_address(pc);
  const auto critical = find_critical_error_byte(pc, indos);
  ASSERT_TRUE(critical);
  EXPECT_EQ(read_byte(pc, *critical), 0);
  EXPECT_EQ(read_byte(pc, indos), 0);
  EXPECT_NE(*critical, indos);
}

TEST(Dos, UnfamiliarDosHasNoCompareInstruction) {
  MachineConfig config;
  config.dos_critical_error_pattern = false;
  Pc pc(config);
  pc.start_program<Program>("");
  EXPECT_FALSE(find_critical_error_byte(pc, indos_address(pc)));
}

// Int 21h AX=5D06h as the DOS of each kind answers it, with the carry set and clear on entry.
TEST(Dos, SwappableAreaAnswersAsTheMachineSays) {
  struct Case {
    SwappableAreaAnswer answer;
    bool holds_both_bytes;  // the critical-error byte first, InDOS next
    bool in_dos_segment;
  };
  for (const Case c : {Case{SwappableAreaAnswer::like_dosbox, true, true},
                       Case{SwappableAreaAnswer::none, false, false},
                       Case{SwappableAreaAnswer::inconsistent, false, true}}) {
    MachineConfig config;
    config.dos_swappable_area = c.answer;
    config.dos_critical_error_pattern = false;
    Pc pc(config);
    pc.start_program<Program>("");
    const FarPtr indos = indos_address(pc);
    for (const bool carry : {false, true}) {
      SCOPED_TRACE(static_cast<int>(c.answer) * 2 + carry);
      Registers regs = call_registers(pc);
      regs.ax = 0x5D06;
      regs.si = 0x0042;
      regs.set_carry(carry);
      regs = dos_call(pc, regs);
      EXPECT_EQ(regs.carry(), carry);
      EXPECT_EQ(regs.ds == indos.segment, c.in_dos_segment);
      EXPECT_EQ(regs.ds_si().plus(1) == indos, c.holds_both_bytes);
      if (c.answer == SwappableAreaAnswer::none) {
        EXPECT_EQ(regs.al(), 0);
        EXPECT_EQ(regs.si, 0x0042);
      }
    }
  }
}

TEST(Dos, VersionIsAMachineSettingAndDos1AnswersZero) {
  struct Case {
    DosVersion set;
    std::uint8_t major, minor;
  };
  // DOS 1 has no version call: AL=0, and AH stays as the caller set it.
  for (const Case c :
       {Case{{1, 25}, 0, 0x30}, Case{{2, 11}, 2, 11}, Case{{3, 30}, 3, 30}, Case{{5, 0}, 5, 0}}) {
    MachineConfig config;
    config.dos_version = c.set;
    Pc pc(config);
    pc.start_program<Program>("");
    const DosVersion got = dos_version(pc);
    EXPECT_EQ(got.major, c.major);
    EXPECT_EQ(got.minor, c.minor);
  }
}

// Counts DOS idle calls and notes InDOS at each.
bool idle_probe(Pc& pc, Registers&) {
  auto& own = own_record<Program>(pc);
  ++own.idle_calls;
  own.indos_seen = read_byte(pc, own.indos);
  return true;
}

TEST(Dos, CharacterInputWaitsInsideDosGivingIdleCalls) {
  Pc pc;
  auto& program = pc.start_program<Program>("");
  program.indos = indos_address(pc);
  program.previous = get_vector(pc, 0x28);
  set_vector(pc, 0x28, handler_vector(pc, idle_probe, program.previous));
  int steps = 0;
  pc.add_wait_hook([&steps](Pc& machine) {
    if (++steps == 3)
      machine.type_keystroke(0x1E, 'a');
  });
  EXPECT_EQ(read_character_no_echo(pc), 'a');
  EXPECT_EQ(program.idle_calls, 3);
  EXPECT_EQ(program.indos_seen, 1);
  EXPECT_EQ(read_byte(pc, program.indos), 0);
  EXPECT_EQ(read_word(pc, bios_data::tick_count_low), 2);  // ticks kept coming meanwhile
}

TEST(Dos, CharacterInputWithoutKeysEndsInTheHostWithDosLeft) {
  MachineConfig config;
  config.idle_tick_limit = 5;
  Pc pc(config);
  auto& program = pc.start_program<Program>("");
  program.indos = indos_address(pc);
  EXPECT_THROW(read_character_no_echo(pc), InputExhausted);
  EXPECT_EQ(read_byte(pc, program.indos), 0);
}

TEST(Dos, CharacterInputGivesAnExtendedKeyAsZeroThenItsScanCode) {
  Pc pc;
  pc.start_program<Program>("");
  pc.type_keystroke(0x3B, 0x00);  // F1
  pc.type_keystroke(0x1E, 'a');
  EXPECT_EQ(read_character_no_echo(pc), 0x00);
  EXPECT_EQ(read_character_no_echo(pc), 0x3B);
  EXPECT_EQ(read_character_no_echo(pc), 'a');
}

TEST(Dos, StateCallsKeepWhatWasSet) {
  Pc pc;
  auto& program = pc.start_program<Program>("");
  const FarPtr dta = far_address(pc, &program.block);
  set_dta(pc, dta);
  EXPECT_EQ(get_dta(pc), dta);

  const std::uint16_t own_psp = get_psp(pc);
  EXPECT_EQ(own_psp, pc.current_psp());
  set_psp(pc, 0x1234);
  EXPECT_EQ(get_psp(pc), 0x1234);
  set_psp(pc, own_psp);

  EXPECT_EQ(get_break_state(pc), 0);
  set_break_state(pc, 1);
  EXPECT_EQ(get_break_state(pc), 1);

  const Vector moved{FarPtr{0x0010, 0x2000}};
  set_vector(pc, 0x1B, moved);
  EXPECT_EQ(get_vector(pc, 0x1B), moved);
  EXPECT_EQ(read_word(pc, FarPtr{0x1B * 4, 0}), 0x0010);
  EXPECT_EQ(read_word(pc, FarPtr{0x1B * 4 + 2, 0}), 0x2000);
}

TEST(Dos, ExtendedErrorSetFromABlockIsWhatGetGives) {
  Pc pc;
  auto& program = pc.start_program<Program>("");
  program.block = ExtendedError{0x0002, 0x0801, 0x0200, 4, 5, 6, 0x1111, 0x2222};
  set_extended_error(pc, far_address(pc, &program.block));
  const ExtendedError got = get_extended_error(pc);
  EXPECT_EQ(got.ax, 0x0002);
  EXPECT_EQ(got.bx, 0x0801);
  EXPECT_EQ(got.cx, 0x0200);
  EXPECT_EQ(got.dx, 4);
  EXPECT_EQ(got.si, 5);
  EXPECT_EQ(got.di, 6);
  EXPECT_EQ(got.ds, 0x1111);
  EXPECT_EQ(got.es, 0x2222);
}

TEST(Dos, Dos2HasNoExtendedError) {
  MachineConfig config;
  config.dos_version = DosVersion{2, 10};
  Pc pc(config);
  pc.start_program<Program>("");
  Registers regs = call_registers(pc);
  regs.ax = 0x5900;
  regs.bx = 0x1234;
  regs = dos_call(pc, regs);
  EXPECT_EQ(regs.ax, 0x5900);  // AL=0: no such function
  EXPECT_EQ(regs.bx, 0x1234);
}

TEST(Dos, FreeingTheEnvironmentFreesItsBlock) {
  Pc pc;
  pc.start_program<Program>("");
  const std::uint16_t environment =
      read_word(pc, FarPtr{psp::environment_segment, pc.current_psp()});
  ASSERT_TRUE(pc.memory_block(environment));
  ASSERT_NE(pc.memory_block(environment)->owner, 0);
  free_memory(pc, environment);
  ASSERT_TRUE(pc.memory_block(environment));
  EXPECT_EQ(pc.memory_block(environment)->owner, 0);
  Registers regs = call_registers(pc);
  regs.set_ah(0x49);
  regs.es = environment;  // already free
  regs = dos_call(pc, regs);
  EXPECT_TRUE(regs.carry());
  EXPECT_EQ(regs.ax, 9);
}

TEST(Dos, StayResidentKeepsTheParagraphsAndRecordsTheResult) {
  Pc pc;
  pc.start_program<Program>("");
  const std::uint16_t psp = pc.current_psp();
  stay_resident(pc, 0x7C5, 0);
  EXPECT_EQ(pc.program_end(), (ProgramEnd{ProgramEndKind::stayed_resident, 0, 0x7C5}));
  ASSERT_TRUE(pc.memory_block(psp));
  EXPECT_EQ(pc.memory_block(psp)->paragraphs, 0x7C5);
  EXPECT_EQ(pc.memory_block(psp)->owner, psp);
  EXPECT_NE(pc.current_psp(), psp);
}

TEST(Dos, MemoryAStayingProgramGivesUpGoesToTheNextProgram) {
  struct Large {
    std::array<std::uint8_t, 40000> image;
  };
  Pc pc;
  pc.start_program<Large>("");
  const std::uint16_t resident = pc.current_psp();
  stay_resident(pc, 0x100, 0);
  pc.start_program<Program>("");
  // The next program's environment block (behind its control block) follows the kept memory.
  const std::uint16_t environment =
      read_word(pc, FarPtr{psp::environment_segment, pc.current_psp()});
  EXPECT_EQ(environment, resident + 0x100 + 1);
}

TEST(Dos, TerminateRecordsTheExitCodeAndFreesTheProgram) {
  struct Case {
    const char* what;
    void (*end)(Pc&);
    std::uint8_t code;
  };
  for (const Case c : {Case{"4Ch", [](Pc& pc) { terminate(pc, 2); }, 2},
                       Case{"int 20h", [](Pc& pc) { terminate_old_style(pc); }, 0}}) {
    SCOPED_TRACE(c.what);
    Pc pc;
    pc.start_program<Program>("");
    const std::uint16_t psp = pc.current_psp();
    const std::uint16_t environment = read_word(pc, FarPtr{psp::environment_segment, psp});
    EXPECT_FALSE(pc.program_end());
    c.end(pc);
    EXPECT_EQ(pc.program_end(), (ProgramEnd{ProgramEndKind::terminated, c.code, 0}));
    // Both blocks are free again and merged into one that starts at the environment.
    const auto freed = pc.memory_block(environment);
    ASSERT_TRUE(freed);
    EXPECT_EQ(freed->owner, 0);
    EXPECT_GT(freed->segment + freed->paragraphs, psp);
    EXPECT_FALSE(pc.memory_block(psp));
  }
}

TEST(Dos, EndOfProgramRestoresCtrlCAndCriticalErrorVectorsFromThePsp) {
  Pc pc;
  pc.start_program<Program>("");
  const Vector ctrl_c = get_vector(pc, 0x23), critical = get_vector(pc, 0x24);
  set_vector(pc, 0x23, Vector{FarPtr{1, 2}});
  set_vector(pc, 0x24, Vector{FarPtr{3, 4}});
  set_vector(pc, 0x1C, Vector{FarPtr{5, 6}});
  stay_resident(pc, 0x100, 0);
  EXPECT_EQ(get_vector(pc, 0x23), ctrl_c);
  EXPECT_EQ(get_vector(pc, 0x24), critical);
  EXPECT_EQ(get_vector(pc, 0x1C), (Vector{FarPtr{5, 6}}));  // a hook stays
}

}  // namespace
}  // namespace huetrace
