// SPDX-License-Identifier: MIT
#include "platform/virtual/private/dos.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/pc_layout.h"
#include "platform/virtual/machine.h"

namespace huetrace::vpc {

namespace {

constexpr std::uint16_t first_memory_block = 0x0600, end_of_conventional_memory = 0xA000;
constexpr std::uint16_t psp_paragraphs = 0x10;
constexpr std::uint16_t min_resident_paragraphs = 6;
// Owner of a block while its program is being built, before its PSP segment is known.
constexpr std::uint16_t owner_being_loaded = 0xFFFF;
constexpr std::size_t max_command_tail = 126;
constexpr std::string_view environment{"COMSPEC=C:\\COMMAND.COM\0\0", 25};

// PSP fields beyond those programs read (platform/pc_layout.h).
namespace psp_field {
inline constexpr std::uint16_t int20_instruction = 0x00;  // CD 20
inline constexpr std::uint16_t memory_top = 0x02;         // segment after the program's block
inline constexpr std::uint16_t terminate_vector = 0x0A;   // int 22h, 23h, 24h as they were at load
inline constexpr std::uint16_t parent_psp = 0x16;
}  // namespace psp_field
constexpr std::array<std::uint8_t, 3> vectors_kept_in_psp{0x22, 0x23, 0x24};
constexpr std::uint16_t aux_handle = 3;  // AUX, then PRN: handles this DOS leaves unopened

FarPtr dos_routine(std::uint8_t number) {
  return FarPtr{static_cast<std::uint16_t>(0x0400 + number * 0x10), Dos::kernel_segment};
}

std::uint16_t paragraphs_for(std::size_t bytes) {
  return static_cast<std::uint16_t>((bytes + 15) / 16);
}

// Error class, suggested action and locus that int 21h AH=59h reports with each error code.
std::uint16_t error_class_and_action(DosError error) {
  constexpr std::uint8_t out_of_resource = 1, authorization = 3, application_error = 7;
  constexpr std::uint8_t not_found = 8, abort_action = 4, user_action = 3;
  switch (error) {
    case DosError::file_not_found:
    case DosError::path_not_found:
      return make_word(not_found, user_action);
    case DosError::too_many_open_files:
      return make_word(out_of_resource, abort_action);
    case DosError::access_denied:
      return make_word(authorization, user_action);
    default:
      return make_word(application_error, abort_action);
  }
}

}  // namespace

Dos::Dos(Pc& pc, Memory& memory, const DosConfig& config)
    : pc_(pc),
      memory_(memory),
      config_(config),
      arena_(memory, first_memory_block, end_of_conventional_memory),
      files_(config.folder) {}

void Dos::install(HandlerTable& table) {
  install_firmware(table, memory_, 0x21, dos_routine(0x21),
                   FirmwareRoutine::of<&Dos::serve>(*this));
  install_firmware(table, memory_, 0x20, dos_routine(0x20),
                   FirmwareRoutine::of<&Dos::terminate_service>(*this));
  // The terminate address, Ctrl-C, critical-error and idle interrupts: plain returns.
  for (const std::uint8_t number : {0x22, 0x23, 0x24, 0x28}) {
    const auto vector = static_cast<std::uint8_t>(number);
    install_firmware(table, memory_, vector, dos_routine(vector), FirmwareRoutine::plain_return());
  }
  if (config_.critical_error_pattern) {
    const FarPtr flag = critical_error_flag;
    const std::array<std::uint8_t, 10> code{
        0x80, 0x3E, low_byte(flag.offset), high_byte(flag.offset), 0x00, 0x75, 0x05, 0xBC,
        0x00, 0x0A};
    for (std::uint16_t i = 0; i < code.size(); ++i) {
      memory_.write_byte(critical_error_test.plus(i), code[i]);
    }
  }
}

void Dos::terminate_service(Registers&) {
  end_program(ProgramEnd{ProgramEndKind::terminated, 0, 0});
}

std::uint16_t Dos::load_program(std::size_t record_bytes, std::string_view command_tail) {
  if (command_tail.size() > max_command_tail) {
    throw std::invalid_argument("a command tail holds at most 126 characters");
  }
  const auto environment_segment =
      arena_.allocate(owner_being_loaded, paragraphs_for(environment.size()));
  const auto paragraphs = static_cast<std::uint16_t>(psp_paragraphs + paragraphs_for(record_bytes));
  const auto psp =
      environment_segment ? arena_.allocate(owner_being_loaded, paragraphs) : std::nullopt;
  if (!psp) {
    if (environment_segment)
      arena_.release(*environment_segment);
    throw std::runtime_error("not enough memory to load a program");
  }
  arena_.set_owner(*environment_segment, *psp);
  arena_.set_owner(*psp, *psp);
  for (std::uint16_t i = 0; i < environment.size(); ++i) {
    memory_.write_byte(FarPtr{i, *environment_segment}, static_cast<std::uint8_t>(environment[i]));
  }

  memory_.fill(FarPtr{0, *psp}, std::uint32_t{paragraphs} * 16, 0);
  memory_.write_word(FarPtr{psp_field::int20_instruction, *psp}, make_word(0x20, 0xCD));
  memory_.write_word(FarPtr{psp_field::memory_top, *psp},
                     static_cast<std::uint16_t>(*psp + paragraphs));
  for (std::uint16_t i = 0; i < vectors_kept_in_psp.size(); ++i) {
    const Vector kept = vector(vectors_kept_in_psp[i]);
    const FarPtr slot{static_cast<std::uint16_t>(psp_field::terminate_vector + i * 4), *psp};
    memory_.write_word(slot, kept.address.offset);
    memory_.write_word(slot.plus(2), kept.address.segment);
  }
  memory_.write_word(FarPtr{psp_field::parent_psp, *psp}, current_psp_);
  write_handle_table(*psp);
  memory_.write_word(FarPtr{psp::environment_segment, *psp}, *environment_segment);
  const FarPtr tail{psp::command_tail, *psp};
  memory_.write_byte(tail, static_cast<std::uint8_t>(command_tail.size()));
  for (std::uint16_t i = 0; i < command_tail.size(); ++i) {
    memory_.write_byte(tail.plus(static_cast<std::uint16_t>(1 + i)),
                       static_cast<std::uint8_t>(command_tail[i]));
  }
  memory_.write_byte(tail.plus(static_cast<std::uint16_t>(1 + command_tail.size())),
                     ascii::carriage_return);

  current_psp_ = *psp;
  dta_ = FarPtr{psp::default_dta, *psp};
  end_.reset();
  return *psp;
}

// Every program shares the one table of open files, so a program's handle n stands for system
// file n; there is no AUX or PRN behind handles 3 and 4.
void Dos::write_handle_table(std::uint16_t psp_segment) {
  for (std::uint16_t handle = 0; handle < DosFiles::handle_count; ++handle) {
    const bool open = handle < aux_handle || handle >= DosFiles::first_file_handle;
    memory_.write_byte(FarPtr{static_cast<std::uint16_t>(psp::handle_table + handle), psp_segment},
                       open ? static_cast<std::uint8_t>(handle) : psp::unused_handle);
  }
  memory_.write_word(FarPtr{psp::handle_count, psp_segment}, DosFiles::handle_count);
  memory_.write_word(FarPtr{psp::handle_table_pointer, psp_segment}, psp::handle_table);
  memory_.write_word(FarPtr{psp::handle_table_pointer + 2, psp_segment}, psp_segment);
}

Vector Dos::vector(std::uint8_t number) const {
  const FarPtr slot{static_cast<std::uint16_t>(number * 4), 0};
  return Vector{FarPtr{memory_.read_word(slot), memory_.read_word(slot.plus(2))}};
}

void Dos::set_vector(std::uint8_t number, Vector value) {
  const FarPtr slot{static_cast<std::uint16_t>(number * 4), 0};
  memory_.write_word(slot, value.address.offset);
  memory_.write_word(slot.plus(2), value.address.segment);
}

void Dos::fail(Registers& regs, DosError error) {
  regs.ax = static_cast<std::uint16_t>(error);
  regs.set_carry(true);
  extended_error_ = {regs.ax, error_class_and_action(error), make_word(2, 0), 0, 0, 0, 0, 0};
}

constexpr std::array<Dos::Service, 256> Dos::services_ = [] {
  const std::pair<std::uint8_t, Service> rows[] = {
      {dos_function::read_character_no_echo, &Dos::read_character},
      {dos_function::set_dta, &Dos::set_dta},
      {dos_function::set_vector, &Dos::set_vector_service},
      {dos_function::get_dta, &Dos::get_dta},
      {dos_function::version, &Dos::version},
      {dos_function::stay_resident, &Dos::stay_resident},
      {dos_function::break_state, &Dos::break_state},
      {dos_function::indos_address, &Dos::indos_address},
      {dos_function::get_vector, &Dos::get_vector_service},
      {dos_function::create_file, &Dos::create_file},
      {dos_function::open_file, &Dos::open_file},
      {dos_function::close_file, &Dos::close_file},
      {dos_function::read_file, &Dos::read_file},
      {dos_function::write_file, &Dos::write_file},
      {dos_function::seek_file, &Dos::seek_file},
      {dos_function::free_memory, &Dos::free_memory},
      {dos_function::terminate, &Dos::terminate},
      {dos_function::set_psp, &Dos::set_psp},
      {dos_function::get_psp, &Dos::get_psp},
      {dos_function::extended_error, &Dos::extended_error},
      {dos_function::server_call, &Dos::server_call},
  };
  std::array<Service, 256> services;
  services.fill(&Dos::unknown_function);
  for (const auto& [function, service] : rows)
    services[function] = service;
  return services;
}();

void Dos::serve(Registers& regs) {
  // DOS runs its calls with interrupts enabled, and says so in the InDOS byte.
  pc_.enable_interrupts();
  memory_.write_byte(indos_flag, static_cast<std::uint8_t>(memory_.read_byte(indos_flag) + 1));
  struct LeaveDos {
    Memory& memory;
    ~LeaveDos() {
      memory.write_byte(indos_flag, static_cast<std::uint8_t>(memory.read_byte(indos_flag) - 1));
    }
  } leave{memory_};
  (this->*services_[regs.ah()])(regs);
}

void Dos::set_dta(Registers& regs) {
  dta_ = regs.ds_dx();
}

void Dos::set_vector_service(Registers& regs) {
  set_vector(regs.al(), Vector{regs.ds_dx()});
}

void Dos::get_dta(Registers& regs) {
  regs.es = dta_.segment;
  regs.bx = dta_.offset;
}

void Dos::version(Registers& regs) {
  // DOS 1 has no version call; its answer to an unknown function, AL=0, reads as version 0.
  if (config_.version.major < 2) {
    regs.set_al(0);
  } else {
    regs.ax = make_word(config_.version.minor, config_.version.major);
    regs.bx = regs.cx = 0;
  }
}

void Dos::stay_resident(Registers& regs) {
  const auto kept = std::max(regs.dx, min_resident_paragraphs);
  // The kept paragraphs count from the PSP, which is where the program's block starts; a block
  // that cannot grow that far stays as it is.
  arena_.resize(current_psp_, kept);
  end_program(ProgramEnd{ProgramEndKind::stayed_resident, regs.al(), kept});
}

void Dos::break_state(Registers& regs) {
  if (regs.al() == dos_subfunction::get_break_state) {
    regs.set_dl(break_checking_);
  } else if (regs.al() == dos_subfunction::set_break_state) {
    break_checking_ = regs.dl() & 1;
  } else {
    regs.set_al(0xFF);
  }
}

void Dos::indos_address(Registers& regs) {
  regs.es = indos_flag.segment;
  regs.bx = indos_flag.offset;
}

void Dos::get_vector_service(Registers& regs) {
  const Vector found = vector(regs.al());
  regs.es = found.address.segment;
  regs.bx = found.address.offset;
}

void Dos::seek_file(Registers& regs) {
  std::uint32_t position = 0;
  const auto offset = static_cast<std::int32_t>(std::uint32_t{regs.cx} << 16 | regs.dx);
  if (const auto error = files_.seek(regs.bx, regs.al(), offset, position)) {
    fail(regs, *error);
    return;
  }
  regs.dx = static_cast<std::uint16_t>(position >> 16);
  regs.ax = static_cast<std::uint16_t>(position);
  regs.set_carry(false);
}

void Dos::free_memory(Registers& regs) {
  if (arena_.release(regs.es)) {
    regs.set_carry(false);
  } else {
    fail(regs, DosError::invalid_memory_block);
  }
}

void Dos::terminate(Registers& regs) {
  end_program(ProgramEnd{ProgramEndKind::terminated, regs.al(), 0});
}

void Dos::set_psp(Registers& regs) {
  current_psp_ = regs.bx;
}

void Dos::get_psp(Registers& regs) {
  regs.bx = current_psp_;
}

void Dos::extended_error(Registers& regs) {
  if (!dos3()) {
    regs.set_al(0);
    return;
  }
  regs.ax = extended_error_[0];
  regs.bx = extended_error_[1];
  regs.cx = extended_error_[2];
  regs.dx = extended_error_[3];
  regs.si = extended_error_[4];
  regs.di = extended_error_[5];
  regs.ds = extended_error_[6];
  regs.es = extended_error_[7];
}

void Dos::server_call(Registers& regs) {
  if (regs.al() == dos_subfunction::swappable_data_area) {
    answer_swappable_area(regs);
    return;
  }
  if (!dos3() || regs.al() != dos_subfunction::set_extended_error) {
    regs.set_al(0);
    return;
  }
  for (std::uint16_t i = 0; i < extended_error_.size(); ++i) {
    extended_error_[i] = memory_.read_word(regs.ds_dx().plus(static_cast<std::uint16_t>(i * 2)));
  }
}

// What DOS answers to a function it does not have.
void Dos::unknown_function(Registers& regs) {
  regs.set_al(0);
}

void Dos::answer_swappable_area(Registers& regs) const {
  switch (config_.swappable_area) {
    case SwappableAreaAnswer::like_dosbox:
      regs.ds = swappable_area.segment;
      regs.si = swappable_area.offset;
      break;
    case SwappableAreaAnswer::none:
      regs.set_al(0);
      break;
    case SwappableAreaAnswer::inconsistent:
      regs.ds = stray_swappable_area.segment;
      regs.si = stray_swappable_area.offset;
      break;
  }
}

// AH=07h: a character from the keyboard without echo, waiting for it as DOS does: checking
// through int 16h and giving DOS's idle interrupt to others in between. An extended key comes as
// 0 first and its scan code at the next call.
void Dos::read_character(Registers& regs) {
  if (pending_scan_code_) {
    regs.set_al(*pending_scan_code_);
    pending_scan_code_.reset();
    return;
  }
  std::uint32_t idle_ticks = 0;
  for (;;) {
    Registers check;
    check.set_ah(0x01);
    huetrace::interrupt(pc_, 0x16, check);
    if (!check.zero())
      break;
    Registers idle;
    huetrace::interrupt(pc_, 0x28, idle);
    pc_.wait_for_input(idle_ticks);
  }
  Registers read;
  read.set_ah(0x00);
  huetrace::interrupt(pc_, 0x16, read);
  if (read.al() == 0)
    pending_scan_code_ = read.ah();
  regs.set_al(read.al());
}

std::optional<std::string> Dos::file_name(const Registers& regs) const {
  constexpr std::uint16_t max_path = 128;
  std::string text;
  for (std::uint16_t i = 0; i < max_path; ++i) {
    const std::uint8_t c = memory_.read_byte(regs.ds_dx().plus(i));
    if (c == 0)
      return text;
    text.push_back(static_cast<char>(c));
  }
  return std::nullopt;
}

void Dos::answer_file_call(Registers& regs, const FileResult& result) {
  if (result.error) {
    fail(regs, *result.error);
    return;
  }
  regs.ax = result.value;
  regs.set_carry(false);
}

void Dos::create_file(Registers& regs) {
  const auto path = file_name(regs);
  answer_file_call(
      regs, path ? files_.create(*path, current_psp_) : FileResult{0, DosError::path_not_found});
}

void Dos::open_file(Registers& regs) {
  const auto path = file_name(regs);
  answer_file_call(regs, path ? files_.open(*path, regs.al(), current_psp_)
                              : FileResult{0, DosError::path_not_found});
}

void Dos::close_file(Registers& regs) {
  answer_file_call(regs, files_.close(regs.bx));
}

void Dos::read_file(Registers& regs) {
  std::vector<std::uint8_t> buffer(regs.cx);
  const FileResult result = files_.read(regs.bx, buffer);
  for (std::uint16_t i = 0; !result.error && i < result.value; ++i) {
    memory_.write_byte(regs.ds_dx().plus(i), buffer[i]);
  }
  answer_file_call(regs, result);
}

void Dos::write_file(Registers& regs) {
  std::vector<std::uint8_t> buffer(regs.cx);
  for (std::uint16_t i = 0; i < buffer.size(); ++i)
    buffer[i] = memory_.read_byte(regs.ds_dx().plus(i));
  answer_file_call(regs, files_.write(regs.bx, buffer));
}

// Ends the current process: DOS puts back the vectors it kept in the PSP and returns to the
// parent; a process that terminated also loses its memory and its files.
void Dos::end_program(ProgramEnd end) {
  const std::uint16_t psp = current_psp_;
  for (std::uint16_t i = 0; i < vectors_kept_in_psp.size(); ++i) {
    const FarPtr slot{static_cast<std::uint16_t>(psp_field::terminate_vector + i * 4), psp};
    set_vector(vectors_kept_in_psp[i],
               Vector{FarPtr{memory_.read_word(slot), memory_.read_word(slot.plus(2))}});
  }
  if (end.kind == ProgramEndKind::terminated) {
    files_.close_all_of(psp);
    arena_.release_all_of(psp);
  }
  current_psp_ = memory_.read_word(FarPtr{psp_field::parent_psp, psp});
  end_ = end;
}

}  // namespace huetrace::vpc
