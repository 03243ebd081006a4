// SPDX-License-Identifier: MIT
// Timings of the dump engine on the virtual PC: the printer channel alone, and whole dumps of the
// heaviest screens. Figures are read by hand; nothing here is asserted.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "pc/ht/dump/dump_screen.h"
#include "pc/ht/dump/private/printer_channel.h"
#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

// Takes every byte and only counts them.
class CountingSink : public PrinterSink {
 public:
  bool take(std::uint8_t) override {
    ++bytes;
    return true;
  }
  std::uint64_t bytes = 0;
};

struct BenchProgram {
  SettingsBlock settings = builtin_block;
  DumpEngine engine;
};

struct BenchMachine {
  Pc pc;
  BenchProgram& program = pc.start_program<BenchProgram>("");
  CountingSink sink;

  BenchMachine() { pc.attach_printer(0, &sink); }

  // A screen in `mode` whose every band holds every colour the mode has.
  void fill_graphics(std::uint8_t mode, std::uint16_t width, std::uint16_t height) {
    pc.set_display_mode(mode);
    for (std::uint16_t y = 0; y < height; ++y) {
      for (std::uint16_t x = 0; x < width; ++x) {
        pc.set_pixel(0, x, y, static_cast<std::uint8_t>((x / 7 + y / 5) % 16));
      }
    }
  }
};

void report_bytes(benchmark::State& state, const CountingSink& sink) {
  state.counters["printer_bytes"] =
      benchmark::Counter(static_cast<double>(sink.bytes), benchmark::Counter::kAvgIterations);
}

void BM_SendImageLine1920Columns(benchmark::State& state) {
  BenchMachine machine;
  std::array<std::uint8_t, 1920 * 3> line{};
  for (std::size_t i = 0; i < line.size(); i += 7)
    line[i] = 0x81;
  Dump dump{machine.pc, machine.program.settings, machine.program.engine};
  for (auto _ : state)
    send_image_line(dump, Strip{line});
  report_bytes(state, machine.sink);
}
BENCHMARK(BM_SendImageLine1920Columns);

void BM_SendStringHeaderBlock(benchmark::State& state) {
  BenchMachine machine;
  Dump dump{machine.pc, machine.program.settings, machine.program.engine};
  for (auto _ : state)
    send_string(dump, printer_strings::header_block);
  report_bytes(state, machine.sink);
}
BENCHMARK(BM_SendStringHeaderBlock);

// A 640x350 screen of every colour: at 3 on a 132-column printer it prints in portrait, at 4 on
// an 80-column printer it turns to landscape.
void BM_DumpEga640x350(benchmark::State& state, std::uint8_t magnify, std::uint8_t options) {
  BenchMachine machine;
  machine.fill_graphics(0x10, 640, 350);
  machine.program.settings.magnify = magnify;
  machine.program.settings.options = options;
  for (auto _ : state)
    dump_screen(machine.pc, machine.program.settings, machine.program.engine);
  report_bytes(state, machine.sink);
}
BENCHMARK_CAPTURE(BM_DumpEga640x350, magnified_3_wide_printer, 3, option::wide_printer)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DumpEga640x350, magnified_4_landscape, 4, 0)->Unit(benchmark::kMillisecond);

void BM_DumpText80x25(benchmark::State& state) {
  BenchMachine machine;
  machine.pc.set_display_mode(0x03);
  for (std::uint16_t cell = 0; cell < 80 * 25; ++cell) {
    const FarPtr at{static_cast<std::uint16_t>(2 * cell), 0xB800};
    write_byte(machine.pc, at, static_cast<std::uint8_t>('A' + cell % 26));
    write_byte(machine.pc, at.plus(1), static_cast<std::uint8_t>(cell % 16));
  }
  for (auto _ : state)
    dump_screen(machine.pc, machine.program.settings, machine.program.engine);
  report_bytes(state, machine.sink);
}
BENCHMARK(BM_DumpText80x25)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace huetrace
