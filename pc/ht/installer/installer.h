// SPDX-License-Identifier: MIT
// HT's installer: the transient part of the program, run once per invocation. It shows the title
// screen, loads a settings file named on the command line, and then either makes HT resident or
// hands the file's settings to the copy that already is.
//
// A host runs it as the program whose record is the resident image:
//   pc.start_program<ResidentImage>(command_tail); install_ht(pc, lines);
// and acts on pc.program_end(): resident with resident_paragraphs kept (exit code 0), or
// terminated with exit code 0, 1 or 2.
#pragma once

#include <array>
#include <cstdint>

#include "pc/common/screen/screen_writer.h"
#include "pc/ht/installer/install_screen.h"
#include "platform/pc.h"

namespace huetrace {

// From HT's PSP through the top of popup_stack, in paragraphs of 16 bytes.
inline constexpr std::uint16_t resident_paragraphs = 1989;

namespace installer_exit {
inline constexpr std::uint8_t installed = 0;  // also DOS 1's refusal, which has no exit codes
inline constexpr std::uint8_t already_resident = 1;
inline constexpr std::uint8_t invalid_file = 1;
inline constexpr std::uint8_t dos_not_recognised = 2;
}  // namespace installer_exit

inline constexpr std::uint8_t file_name_capacity = 64;

enum class CommandLineName : std::uint8_t {
  none,
  given,
  too_long,  // more characters than the buffer holds: only the first ones are in it
};

// The installer's own state. It lies behind everything the resident program keeps, so it is
// given up when HT stays resident.
struct Installer {
  ScreenWriter writer;
  MessageLines lines;
  std::uint16_t psp = 0;  // as DOS passed it at start: the command tail and the environment
  CommandLineName name = CommandLineName::none;
  std::array<char, file_name_capacity + 1> file_name = {};  // NUL-terminated
  std::uint16_t file_handle = 0;
};

// The whole installer, from the command line to the end of the program. `lines` receives every
// message as text too; the screen is drawn either way.
void install_ht(Pc& pc, MessageLines lines = {});

// The first word of the command tail: leading spaces skipped, ended by a space or the CR.
void parse_command_line(Pc& pc, Installer& installer);

}  // namespace huetrace
