// SPDX-License-Identifier: MIT
// HTLPT's installer: `HTLPT [LPT1|LPT2|LPT3] [FILE]` makes the port's printer a file (LPT1 and
// HTLPTn.PRN in the current folder unless named); `HTLPT /U`, or HTLPT again, says which port and
// file a resident copy has. It stays until the machine restarts, like HT.
//
// A host runs it as the program whose record is HtlptImage:
//   pc.start_program<HtlptImage>(command_tail); install_htlpt(pc);
// and acts on pc.program_end().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/htlpt/resident/file_printer.h"
#include "platform/pc.h"

namespace huetrace {

namespace htlpt_exit {
inline constexpr std::uint8_t installed = 0;         // also: /U found a resident copy
inline constexpr std::uint8_t already_resident = 1;  // also: /U found none
inline constexpr std::uint8_t dos_not_recognised = 2;
inline constexpr std::uint8_t usage = 3;
inline constexpr std::uint8_t file_unusable = 4;
}  // namespace htlpt_exit

// The installer's own state, given back when HTLPT stays resident.
struct HtlptInstaller {
  // The file as named, NUL-terminated: a command tail holds at most 127 characters.
  std::array<char, file_path_capacity> name = {};
  std::array<char, 8> word = {};
  std::array<char, 2 * file_path_capacity> line = {};  // a message being put together
  std::uint16_t line_length = 0;
};

struct HtlptImage {
  FilePrinter resident;  // first: the handlers find it as the program's record
  HtlptInstaller installer;
};

// From the PSP through the resident part, in paragraphs of 16 bytes.
inline constexpr std::uint16_t htlpt_resident_paragraphs =
    (0x100 + offsetof(HtlptImage, installer) + 15) / 16;

void install_htlpt(Pc& pc);

}  // namespace huetrace
