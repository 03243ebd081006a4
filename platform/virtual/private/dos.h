// SPDX-License-Identifier: MIT
// DOS: int 21h with the functions the programs use, int 20h, the idle and default interrupts,
// its kernel segment (InDOS and critical-error bytes, the code that locates the latter), memory
// blocks, programs with their PSP, and how a program ended.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "platform/services.h"
#include "platform/virtual/private/dos_files.h"
#include "platform/virtual/private/handler_table.h"
#include "platform/virtual/private/memory.h"
#include "platform/virtual/private/memory_arena.h"

namespace huetrace {

enum class ProgramEndKind { terminated, stayed_resident };

struct ProgramEnd {
  ProgramEndKind kind = ProgramEndKind::terminated;
  std::uint8_t exit_code = 0;
  std::uint16_t paragraphs = 0;  // kept resident; 0 for a program that terminated
  friend bool operator==(const ProgramEnd&, const ProgramEnd&) = default;
};

namespace vpc {

// How DOS answers int 21h AX=5D06h, the address of its swappable data area.
enum class SwappableAreaAnswer : std::uint8_t {
  // As DOSBox does: DS:SI at the area, whose first byte is the critical-error byte and whose
  // second is InDOS; the carry flag stays as the caller left it.
  like_dosbox,
  // As a DOS without the call: AL = 0, everything else as it was.
  none,
  // DS:SI in DOS's segment, but at an area whose second byte is not InDOS.
  inconsistent,
};

struct DosConfig {
  DosVersion version{3, 30};
  bool critical_error_pattern = true;
  SwappableAreaAnswer swappable_area = SwappableAreaAnswer::like_dosbox;
  std::filesystem::path folder;
};

class Dos {
 public:
  static constexpr std::uint16_t kernel_segment = 0x0100;
  static constexpr FarPtr critical_error_flag{0x0320, kernel_segment};
  static constexpr FarPtr indos_flag{0x0321, kernel_segment};
  // The swappable data area begins with the critical-error byte.
  static constexpr FarPtr swappable_area = critical_error_flag;
  // Where an inconsistent answer puts it.
  static constexpr FarPtr stray_swappable_area{0x0300, kernel_segment};
  // DOS's own test of the critical-error byte: cmp byte [flag], 0 / jnz / mov sp, ...
  static constexpr FarPtr critical_error_test{0x1234, kernel_segment};

  Dos(Pc& pc, Memory& memory, const DosConfig& config);

  void install(HandlerTable& table);

  // Builds a program's environment and PSP with a block for `record_bytes` behind it and makes
  // it the current program; gives its PSP segment.
  std::uint16_t load_program(std::size_t record_bytes, std::string_view command_tail);
  void write_handle_table(std::uint16_t psp_segment);

  const std::optional<ProgramEnd>& program_end() const { return end_; }
  std::uint16_t current_psp() const { return current_psp_; }
  std::optional<MemoryBlock> memory_block(std::uint16_t segment) const {
    return arena_.block(segment);
  }
  void on_standard_output(std::function<void(std::span<const std::uint8_t>)> output) {
    files_.on_standard_output(std::move(output));
  }
  void limit_disk_space(std::optional<std::uint64_t> bytes) { files_.limit_disk_space(bytes); }

 private:
  // int 21h: each function DOS has is a service, the one AH names.
  using Service = void (Dos::*)(Registers&);
  static const std::array<Service, 256> services_;

  void serve(Registers& regs);
  void terminate_service(Registers& regs);  // int 20h

  void read_character(Registers& regs);
  void set_dta(Registers& regs);
  void set_vector_service(Registers& regs);
  void get_dta(Registers& regs);
  void version(Registers& regs);
  void stay_resident(Registers& regs);
  void break_state(Registers& regs);
  void indos_address(Registers& regs);
  void get_vector_service(Registers& regs);
  void create_file(Registers& regs);
  void open_file(Registers& regs);
  void close_file(Registers& regs);
  void read_file(Registers& regs);
  void write_file(Registers& regs);
  void seek_file(Registers& regs);
  void free_memory(Registers& regs);
  void terminate(Registers& regs);
  void set_psp(Registers& regs);
  void get_psp(Registers& regs);
  void extended_error(Registers& regs);
  void server_call(Registers& regs);
  void unknown_function(Registers& regs);

  // The NUL-terminated name at DS:DX, unless it is longer than a DOS path may be.
  std::optional<std::string> file_name(const Registers& regs) const;
  // A file call's answer: AX and the carry clear, or the error.
  void answer_file_call(Registers& regs, const FileResult& result);
  void answer_swappable_area(Registers& regs) const;
  void end_program(ProgramEnd end);
  void fail(Registers& regs, DosError error);
  Vector vector(std::uint8_t number) const;
  void set_vector(std::uint8_t number, Vector value);
  bool dos3() const { return config_.version.major >= 3; }

  Pc& pc_;
  Memory& memory_;
  DosConfig config_;
  MemoryArena arena_;
  DosFiles files_;
  std::uint16_t current_psp_ = 0;
  FarPtr dta_{};
  std::uint8_t break_checking_ = 0;
  std::array<std::uint16_t, 8> extended_error_{};  // AX BX CX DX SI DI DS ES, as 59h gives them
  std::optional<std::uint8_t> pending_scan_code_;  // second half of an extended key for 07h
  std::optional<ProgramEnd> end_;
};

}  // namespace vpc
}  // namespace huetrace
