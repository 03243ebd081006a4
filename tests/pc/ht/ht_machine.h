// SPDX-License-Identifier: MIT
// A virtual PC with HT resident on it, set up as the installer leaves it, and a small script of
// the things that happen to a resident program: keyboard bytes, timer ticks, DOS idle calls,
// InDOS, disk calls, print screen, printer refusals. It records what HT sends on: printer bytes,
// speaker edges and every call that reaches the handlers below HT.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pc/ht/resident/resident_image.h"
#include "platform/virtual/machine.h"

namespace huetrace::testing {

// LPT1: takes bytes (or refuses them) and can run an action when the dump reaches a byte. Every
// printer call is a safe point of the dump, so the action stands for anything that may happen
// while a dump runs: an interrupt, another program's call.
// An action that the dump never reached fails the test.
class ScriptedPrinter : public PrinterSink {
 public:
  ~ScriptedPrinter() override;
  bool take(std::uint8_t byte) override;
  bool action_ran() const { return action_ran_; }

  std::vector<std::uint8_t> bytes;
  std::uint32_t refusals = 0;  // offers to refuse before the next byte is taken
  bool refuse_all = false;
  std::size_t action_at = 0;     // the action runs when this many bytes have been taken
  std::function<void()> action;  // runs once

 private:
  bool action_ran_ = false;
};

// What reached a vector below HT: the handlers HT replaced or calls on.
struct ProbedCall {
  std::uint8_t vector = 0;
  Registers regs;
  std::uint8_t indos = 0;
  std::uint8_t critical_error = 0;
  std::uint8_t ht_core_flags = 0;
};

class Probes {
 public:
  std::vector<ProbedCall> calls;
  // Runs inside the probed handler before it continues to the firmware; may change the registers.
  std::function<void(std::uint8_t vector, Registers& regs)> action;

  std::size_t count(std::uint8_t vector) const;
  std::size_t count(std::uint8_t vector, std::uint8_t ah) const;
};

// The vectors a probe program hooks before HT is installed.
inline constexpr std::array<std::uint8_t, 8> probed_vectors = {0x09, 0x10, 0x13, 0x16,
                                                               0x1C, 0x21, 0x24, 0x28};

// The program that runs when HT interrupts: its own PSP, DTA and a settings buffer for calls.
struct Foreground {
  SettingsBlock block;
  std::array<std::uint8_t, 128> dta = {};
  std::array<char, 11> missing_file = {"NOFILE.XYZ"};
};

struct HtOptions {
  DosVersion dos{3, 30};
  std::uint8_t hot_key = 0;
  bool keyboard_intercept = false;  // HT takes the keyboard's bytes at int 15h AH=4Fh
};

class HtMachine {
 public:
  explicit HtMachine(HtOptions options = {});

  // The hot key's four codes (press, release, press, release) as the keyboard sends them.
  std::array<std::uint8_t, 4> hot_key_codes() const;
  void keys(std::initializer_list<std::uint8_t> codes) { keys(std::vector<std::uint8_t>(codes)); }
  void keys(const std::vector<std::uint8_t>& codes);
  void press_hot_key();  // the four codes, each delivered at once
  void ticks(std::uint32_t count) { pc.advance_ticks(count); }
  // DOS waiting for console input: InDOS 1 and its idle call, made by the foreground.
  void idle_call();
  // A request served from inside DOS (by the idle call) or outside it (by the next tick).
  void dump_now(bool inside_dos);

  std::uint8_t indos();
  void set_indos(std::uint8_t value);
  std::uint8_t critical_error();
  void set_critical_error(std::uint8_t value);
  void set_print_screen_running(bool running);

  bool requested() const { return ht.request_flags.has(RequestFlag::dump_requested); }
  // Dumps that have begun: each starts by asking the video BIOS for the mode.
  std::size_t dumps() const;
  // Completed square-wave cycles played through the speaker bit.
  std::size_t speaker_cycles() const;

  // int 16h with DS:SI at the foreground's settings buffer, from wherever it is called.
  Registers service_call(std::uint16_t ax);
  Registers service_call(Registers regs);
  Registers foreground_registers() const;

  Pc pc;
  ScriptedPrinter printer;
  Probes probes;
  ResidentImage& ht;
  Foreground& foreground;
  FarPtr foreground_block;
};

// Names the cases of a table-driven test by their `name` field.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace huetrace::testing
