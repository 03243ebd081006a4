// SPDX-License-Identifier: MIT
// HTLPT on the virtual PC: where it prints, what its runs say, and how it keeps every byte while
// DOS may not be called, while its buffer is full and while the disk is.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pc/htlpt/installer/htlpt_installer.h"
#include "pc/htlpt/resident/dos_printing.h"
#include "platform/pc_layout.h"
#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

namespace fs = std::filesystem;

struct Foreground {};

// A program of the user's with room for a name or the bytes it prints through DOS.
struct PrintingProgram {
  std::array<char, 128> text;
};

class TakingSink : public PrinterSink {
 public:
  bool take(std::uint8_t byte) override {
    bytes.push_back(byte);
    return true;
  }
  std::vector<std::uint8_t> bytes;
};

constexpr std::uint8_t ready = printer_status::not_busy | printer_status::selected;

class HtlptTest : public ::testing::Test {
 protected:
  HtlptTest() {
    std::random_device random;
    folder_ = fs::temp_directory_path() /
              ("huetrace-htlpt-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(folder_);
  }
  ~HtlptTest() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  Pc& machine(MachineConfig config = {}) {
    config.dos_folder = folder_;
    pc_.emplace(config);
    pc_->on_standard_output(
        [this](std::span<const std::uint8_t> bytes) { said.append(bytes.begin(), bytes.end()); });
    pc_->start_program<Foreground>("");
    return *pc_;
  }

  // Runs HTLPT with this command tail, and then a program of the user's, which prints.
  ProgramEnd run(std::string_view tail) {
    said.clear();
    pc_->start_program<HtlptImage>(tail);
    install_htlpt(*pc_);
    const ProgramEnd end = *pc_->program_end();
    pc_->start_program<Foreground>("");
    return end;
  }

  std::vector<std::uint8_t> file(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Bytes 0, 1, 2, ... printed on LPT1 while each is taken; how many were.
  std::size_t print_run(std::size_t count, std::size_t from = 0) {
    for (std::size_t i = from; i < from + count; ++i) {
      if (print_character(*pc_, 0, static_cast<std::uint8_t>(i)) != ready)
        return i - from;
    }
    return count;
  }

  static std::vector<std::uint8_t> run_bytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
      bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
  }

  fs::path folder_;
  std::optional<Pc> pc_;
  std::string said;
};

struct Installation {
  std::string tail;
  std::uint16_t port;
  std::string file;
};

TEST_F(HtlptTest, TakesOverItsPortAndAppendsAtTheNextTick) {
  for (const Installation& c :
       {Installation{"", 0, "HTLPT1.PRN"}, Installation{"lpt2", 1, "HTLPT2.PRN"},
        Installation{" LPT3  OUT.PRN", 2, "OUT.PRN"}, Installation{"MINE.PRN", 0, "MINE.PRN"}}) {
    SCOPED_TRACE(c.tail);
    Pc& pc = machine();
    TakingSink others;
    for (unsigned port = 0; port < 3; ++port)
      pc.attach_printer(port, &others);
    EXPECT_EQ(run(c.tail),
              (ProgramEnd{ProgramEndKind::stayed_resident, 0, htlpt_resident_paragraphs}));
    EXPECT_EQ(said, "HTLPT: LPT" + std::to_string(c.port + 1) + " prints to " + c.file + "\r\n");
    ASSERT_TRUE(fs::exists(folder_ / c.file)) << "the file is made at once";

    for (const std::uint8_t byte : {0x1B, 0x40, 0x0D})
      EXPECT_EQ(print_character(pc, c.port, byte), ready);
    const auto other_port = static_cast<std::uint16_t>((c.port + 1) % 3);
    EXPECT_EQ(print_character(pc, other_port, 'x'), ready);
    EXPECT_TRUE(file(c.file).empty()) << "kept until DOS may be called";
    pc.advance_ticks(1);
    EXPECT_EQ(file(c.file), (std::vector<std::uint8_t>{0x1B, 0x40, 0x0D}));
    EXPECT_EQ(others.bytes, (std::vector<std::uint8_t>{'x'})) << "other ports are the BIOS's";
    fs::remove(folder_ / c.file);
  }
}

struct CommandCase {
  std::string name;
  std::string tail;
  bool resident_first;
  std::uint8_t exit_code;
  std::string said;
};

constexpr const char* usage =
    "Usage: HTLPT [LPT1|LPT2|LPT3] [FILE]   prints the port into FILE (HTLPTn.PRN)\r\n"
    "       HTLPT /U                        says where a resident HTLPT prints\r\n";
const std::string resident_copy =
    "HTLPT is resident until the machine restarts: LPT2 prints to FIRST.PRN\r\n";

TEST_F(HtlptTest, EachRunSaysWhatItDidAndEndsWithItsCode) {
  for (const CommandCase& c : {
           CommandCase{"second run", "", true, 1, resident_copy},
           CommandCase{"second run with a port", "LPT1 OTHER.PRN", true, 1, resident_copy},
           CommandCase{"report", "/u", true, 0, resident_copy},
           CommandCase{"report without a copy", "/U", false, 1, "HTLPT is not resident\r\n"},
           CommandCase{"unknown switch", "/X", false, 3, usage},
           CommandCase{"two names", "A.PRN B.PRN", false, 3, usage},
           CommandCase{"port and two names", "LPT1 A.PRN B.PRN", false, 3, usage},
           CommandCase{"report with more", "/U LPT1", true, 3, usage},
           CommandCase{"folder missing", "NONE\\X.PRN", false, 4,
                       "HTLPT cannot write NONE\\X.PRN\r\n"},
       }) {
    SCOPED_TRACE(c.name);
    Pc& pc = machine();
    if (c.resident_first) {
      ASSERT_EQ(run("LPT2 FIRST.PRN").exit_code, 0);
    }
    const auto vectors_before = std::pair{get_vector(pc, 0x17), get_vector(pc, 0x08)};
    EXPECT_EQ(run(c.tail), (ProgramEnd{ProgramEndKind::terminated, c.exit_code, 0}));
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(std::pair(get_vector(pc, 0x17), get_vector(pc, 0x08)), vectors_before);
  }
}

TEST_F(HtlptTest, ADosWhoseCriticalErrorFlagCannotBeFoundIsRefused) {
  MachineConfig unfamiliar;
  unfamiliar.dos_critical_error_pattern = false;
  unfamiliar.dos_swappable_area = SwappableAreaAnswer::inconsistent;
  machine(unfamiliar);
  EXPECT_EQ(run(""), (ProgramEnd{ProgramEndKind::terminated, 2, 0}));
  EXPECT_EQ(said, "HTLPT cannot find where this DOS keeps its critical-error flag\r\n");
  EXPECT_FALSE(fs::exists(folder_ / "HTLPT1.PRN"));
}

// With DOS busy (inside a call, or handling a critical error) nothing is written; a full buffer
// makes the printer busy for about a tick per offer, until DOS is free again.
TEST_F(HtlptTest, WhileDosIsBusyAFullBufferMakesThePrinterBusy) {
  for (const FarPtr flag : {vpc::Dos::indos_flag, vpc::Dos::critical_error_flag}) {
    SCOPED_TRACE(flag.offset);
    Pc& pc = machine();
    ASSERT_EQ(run("").exit_code, 0);
    write_byte(pc, flag, 1);
    EXPECT_EQ(print_run(file_printer_buffer_size), file_printer_buffer_size);
    pc.advance_ticks(3);
    const auto before = pc.now();
    EXPECT_EQ(print_character(pc, 0, 0xAA) & printer_status::time_out, printer_status::time_out);
    EXPECT_GT(pc.now() - before, vpc::Timer::period() / 2);
    EXPECT_LE(pc.now() - before, vpc::Timer::period() * 3 / 2);
    EXPECT_TRUE(file("HTLPT1.PRN").empty());

    write_byte(pc, flag, 0);
    pc.advance_ticks(1);
    EXPECT_EQ(file("HTLPT1.PRN"), run_bytes(file_printer_buffer_size));
    EXPECT_EQ(print_run(10, file_printer_buffer_size), 10u);
    pc.advance_ticks(1);
    EXPECT_EQ(file("HTLPT1.PRN"), run_bytes(file_printer_buffer_size + 10));
    fs::remove(folder_ / "HTLPT1.PRN");
  }
}

TEST_F(HtlptTest, AFullBufferIsAppendedWithinThePrinterCall) {
  machine();
  ASSERT_EQ(run("").exit_code, 0);
  EXPECT_EQ(print_run(file_printer_buffer_size + 1), file_printer_buffer_size + 1);
  EXPECT_EQ(file("HTLPT1.PRN"), run_bytes(file_printer_buffer_size));
}

// A disk that fills up takes part of an append; the rest waits, and nothing is written twice.
TEST_F(HtlptTest, AFullDiskLosesNothingAndRepeatsNothing) {
  Pc& pc = machine();
  ASSERT_EQ(run("").exit_code, 0);
  pc.limit_disk_space(100);
  const std::size_t total = 2 * file_printer_buffer_size;
  EXPECT_EQ(print_run(file_printer_buffer_size + 1), file_printer_buffer_size + 1);
  EXPECT_EQ(file("HTLPT1.PRN").size(), 100u);
  pc.advance_ticks(40);
  EXPECT_EQ(file("HTLPT1.PRN").size(), 100u);
  pc.limit_disk_space(std::nullopt);
  pc.advance_ticks(20);
  EXPECT_EQ(file("HTLPT1.PRN"), run_bytes(file_printer_buffer_size + 1));
  EXPECT_EQ(print_run(total - file_printer_buffer_size - 1, file_printer_buffer_size + 1),
            total - file_printer_buffer_size - 1);
  pc.advance_ticks(1);
  EXPECT_EQ(file("HTLPT1.PRN"), run_bytes(total));
}

// DOS's own ways of printing, mixed with the BIOS's: every byte once, in the order sent.
TEST_F(HtlptTest, DosPrintingOnItsPortGoesIntoTheFileInOrder) {
  Pc& pc = machine();
  ASSERT_EQ(run("").exit_code, 0);
  auto& program = pc.start_program<PrintingProgram>("");
  const FarPtr text = far_address(pc, program.text.data());
  const auto dos = [&](std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
    Registers regs = call_registers(pc);
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    return dos_call(pc, regs);
  };

  EXPECT_EQ(print_character(pc, 0, 'A'), ready);
  dos(0x0500, 0, 0, 'B');  // printer output
  program.text = {'C', 'D'};
  const Registers wrote = dos(0x4000, standard_printer, 2, text.offset);
  EXPECT_FALSE(wrote.carry());
  EXPECT_EQ(wrote.ax, 2);
  EXPECT_EQ(print_character(pc, 0, 'E'), ready);

  const Registers information = dos(0x4400, standard_printer, 0, 0);
  EXPECT_FALSE(information.carry());
  EXPECT_NE(information.dx & device_information::device, 0) << "the printer is a device";
  EXPECT_EQ(dos(0x4407, standard_printer, 0, 0).al(), 0xFF) << "ready for output";

  // A file of the program's own is its own.
  program.text = {'O', 'U', 'T', '.', 'T', 'X', 'T', 0};
  const Registers created = dos(0x3C00, 0, 0, text.offset);
  ASSERT_FALSE(created.carry());
  program.text = {'z'};
  dos(0x4000, created.ax, 1, text.offset);
  dos(0x3E00, created.ax, 0, 0);

  pc.advance_ticks(1);
  EXPECT_EQ(file("HTLPT1.PRN"), (std::vector<std::uint8_t>{'A', 'B', 'C', 'D', 'E'}));
  EXPECT_EQ(file("OUT.TXT"), (std::vector<std::uint8_t>{'z'}));
}

// On LPT2 DOS's printer (PRN, LPT1) is not HTLPT's: its calls go on to DOS.
TEST_F(HtlptTest, DosPrintingOnAnotherPortIsLeftToDos) {
  Pc& pc = machine();
  ASSERT_EQ(run("LPT2").exit_code, 0);
  auto& program = pc.start_program<PrintingProgram>("");
  program.text = {'x'};
  Registers regs = call_registers(pc);
  regs.ax = 0x4000;
  regs.bx = standard_printer;
  regs.cx = 1;
  regs.dx = far_address(pc, program.text.data()).offset;
  EXPECT_TRUE(dos_call(pc, regs).carry()) << "this DOS has no PRN handle";
  pc.advance_ticks(1);
  EXPECT_TRUE(file("HTLPT2.PRN").empty());
}

TEST_F(HtlptTest, DeviceNamesAreTakenAsDosTakesThem) {
  struct NameCase {
    const char* name;
    std::uint8_t port;
    bool printer;
  };
  Pc& pc = machine();
  auto& program = pc.start_program<PrintingProgram>("");
  for (const NameCase& c :
       {NameCase{"PRN", 0, true}, NameCase{"prn.txt", 0, true}, NameCase{"C:\\DEV\\PRN", 0, true},
        NameCase{"A:PRN", 0, true}, NameCase{"LPT1", 0, true}, NameCase{"lpt1.prn", 0, true},
        NameCase{"LPT1 ", 0, true}, NameCase{"dir.x/LPT1.", 0, true}, NameCase{"LPT2", 1, true},
        NameCase{"LPT2", 0, false}, NameCase{"PRN", 1, false}, NameCase{"PRNX", 0, false},
        NameCase{"PR", 0, false}, NameCase{"LPT12", 0, false}, NameCase{"LPT4", 0, false},
        NameCase{"PRN\\FILE", 0, false}, NameCase{"", 0, false}}) {
    SCOPED_TRACE(c.name);
    program.text = {};
    std::copy(c.name, c.name + std::strlen(c.name), program.text.begin());
    EXPECT_EQ(names_printer_of_port(pc, far_address(pc, program.text.data()), c.port), c.printer);
  }
}

}  // namespace
}  // namespace huetrace
