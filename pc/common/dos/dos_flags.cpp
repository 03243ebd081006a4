// SPDX-License-Identifier: MIT
#include "pc/common/dos/dos_flags.h"

#include <array>

namespace huetrace {
namespace {

// DOS's own test of its critical-error byte: cmp byte [flag], constant (80 3E lo hi nn), a
// conditional jump, and 3 bytes later a load of the stack pointer (BC).
namespace critical_error_test {
constexpr std::array<std::uint8_t, 2> compare = {0x80, 0x3E};
constexpr std::uint16_t flag_address_at = 2;
constexpr std::uint16_t stack_load_at = 7;
constexpr std::uint8_t stack_load = 0xBC;
constexpr std::uint16_t words_per_pass = 8192;
}  // namespace critical_error_test

// The swappable data area begins with the critical-error byte, and InDOS follows it.
constexpr std::uint16_t indos_in_swappable_area = 1;
constexpr DosVersion first_with_swappable_area{3, 10};

bool has_swappable_area(DosVersion version) {
  return version.major > first_with_swappable_area.major ||
         (version.major == first_with_swappable_area.major &&
          version.minor >= first_with_swappable_area.minor);
}

}  // namespace

CompareSearch search_compare_instruction(Pc& pc, FarPtr indos) {
  using namespace critical_error_test;
  const std::array<FarPtr, 2> pass_starts = {indos, indos.plus(1)};
  for (const FarPtr start : pass_starts) {
    FarPtr at = start;
    for (std::uint16_t word = 0; word < words_per_pass; ++word, at = at.plus(2)) {
      if (read_byte(pc, at) == compare[0] && read_byte(pc, at.plus(1)) == compare[1] &&
          read_byte(pc, at.plus(stack_load_at)) == stack_load) {
        return CompareSearch{true, FarPtr{read_word(pc, at.plus(flag_address_at)), indos.segment}};
      }
    }
  }
  return CompareSearch{};
}

DosFlags find_dos_flags(Pc& pc, DosVersion version) {
  const FarPtr indos = indos_address(pc);
  if (const CompareSearch search = search_compare_instruction(pc, indos); search.found)
    return DosFlags{true, indos, search.flag};
  if (!has_swappable_area(version))
    return DosFlags{false, indos, {}};
  // A DOS whose area does not hold InDOS where the layout puts it keeps its critical-error byte
  // somewhere else too.
  const SwappableDataArea area = swappable_data_area(pc);
  if (area.answered && area.at.segment == indos.segment &&
      area.at.plus(indos_in_swappable_area) == indos) {
    return DosFlags{true, indos, area.at};
  }
  return DosFlags{false, indos, {}};
}

}  // namespace huetrace
