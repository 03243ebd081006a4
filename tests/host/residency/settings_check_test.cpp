// SPDX-License-Identifier: MIT
#include "host/residency/settings_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace huetrace::host {
namespace {

TEST(SettingsCheck, NamesEachValueHtcfgCannotMake) {
  EXPECT_TRUE(values_htcfg_cannot_make(builtin_block).empty());
  EXPECT_TRUE(values_htcfg_cannot_make(default_block).empty());
  struct Case {
    std::function<void(SettingsBlock&)> change;
    const char* said;  // nothing: HTCFG makes it
  };
  const Case cases[] = {
      {[](SettingsBlock& b) { b.magnify = 6; }, nullptr},
      {[](SettingsBlock& b) { b.magnify = 5; }, "magnification 5 (HTCFG sets 1, 2, 3, 4 or 6)"},
      {[](SettingsBlock& b) { b.magnify = 0; }, "magnification 0 (HTCFG sets 1, 2, 3, 4 or 6)"},
      {[](SettingsBlock& b) { b.lpt_port = 2; }, nullptr},
      {[](SettingsBlock& b) { b.lpt_port = 3; },
       "printer port 3, LPT4, which does not exist (HTCFG sets 0 to 2, LPT1 to LPT3)"},
      {[](SettingsBlock& b) { b.ega_inverse = 8; },
       "CGA inverse 3 and EGA inverse 8 (HTCFG sets 0 to 7)"},
      {[](SettingsBlock& b) { b.hot_key = 3; }, nullptr},
      {[](SettingsBlock& b) { b.hot_key = 4; }, "activation key 4 (HTCFG sets 0 to 3)"},
      {[](SettingsBlock& b) { b.ega_inks[7] = 8; }, nullptr},
      {[](SettingsBlock& b) { b.cga_inks[3] = 9; },
       "a colour map entry above 8, White (HTCFG sets 0 to 8)"},
      {[](SettingsBlock& b) { b.set(option::half_density | option::wide_printer); }, nullptr},
      {[](SettingsBlock& b) { b.set(0x08); },
       "option bits 02h, 08h or 10h, which mean nothing (HTCFG leaves them clear)"},
  };
  for (const Case& c : cases) {
    SettingsBlock block = builtin_block;
    c.change(block);
    const auto found = values_htcfg_cannot_make(block);
    if (c.said == nullptr) {
      EXPECT_TRUE(found.empty()) << found.front();
    } else {
      EXPECT_EQ(found, std::vector<std::string>{c.said});
    }
  }
}

}  // namespace
}  // namespace huetrace::host
