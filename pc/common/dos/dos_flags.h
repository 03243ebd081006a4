// SPDX-License-Identifier: MIT
// DOS's InDOS and critical-error bytes: a resident program may call DOS from an interrupt only
// while both are clear. HT and HTLPT find them the same way.
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "platform/services.h"

namespace huetrace {

struct DosFlags {
  bool found = false;  // false: this DOS keeps its critical-error byte where no search leads
  FarPtr indos;
  FarPtr critical_error;
};

// The InDOS byte as DOS gives it (int 21h AH=34h), and the critical-error byte in its segment:
// through DOS's own compare instruction on that byte, or, where DOS has none and is 3.10 or later,
// as the first byte of DOS's swappable data area, if that area lies in InDOS's segment with InDOS
// as its second byte.
DosFlags find_dos_flags(Pc& pc, DosVersion version);

// DOS's own test of its critical-error byte, in the segment of the InDOS byte: two passes of 8192
// words from `indos`, the second one byte further on, for cmp byte [flag], constant followed three
// bytes later by a load of the stack pointer. Gives the flag's address, or nothing found.
struct CompareSearch {
  bool found = false;
  FarPtr flag;
};
CompareSearch search_compare_instruction(Pc& pc, FarPtr indos);

// Neither byte is set: DOS is in no call and handles no critical error.
inline bool dos_is_free(Pc& pc, const DosFlags& flags) {
  return read_byte(pc, flags.indos) == 0 && read_byte(pc, flags.critical_error) == 0;
}

}  // namespace huetrace
