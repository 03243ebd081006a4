// The strip worked out as it is sent against the strip built in a buffer first: the same stream
// for every sample, magnification and option.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_display.h"
#include "resident/dump/dump_screen.h"

namespace huetrace {
namespace {

class Recorder : public PrinterSink {
 public:
  bool take(std::uint8_t byte) override {
    bytes.push_back(byte);
    return true;
  }
  std::vector<std::uint8_t> bytes;
};

struct Program {
  SettingsBlock settings;
  DumpEngine engine;
};

std::vector<std::uint8_t> printed(const host::ScreenSnapshot& snapshot, SettingsBlock settings,
                                  bool old_strip_path) {
  MachineConfig config;
  config.clock = ClockKind::virtual_time;
  Pc pc(config);
  host::show_snapshot(pc, snapshot);
  Recorder printer;
  pc.attach_printer(0, &printer);
  auto& program = pc.start_program<Program>("");
  program.settings = settings;
  program.engine.old_strip_path = old_strip_path;
  dump_screen(pc, program.settings, program.engine);
  return printer.bytes;
}

TEST(StripPaths, EverySampleAtEveryMagnificationAndOptionPrintsTheSame) {
  constexpr std::uint8_t option_bits[] = {option::no_header, option::bw_invert, option::landscape,
                                          option::wide_printer, option::half_density};
  int samples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(HUETRACE_SAMPLES_PATH)) {
    const auto loaded = host::load_snapshot_file(entry.path(), {});
    if (!std::holds_alternative<host::ScreenSnapshot>(loaded))
      continue;
    const auto& snapshot = std::get<host::ScreenSnapshot>(loaded);
    ++samples;
    for (std::uint8_t magnify = 0; magnify <= 7; ++magnify) {
      for (unsigned combination = 0; combination < 32; ++combination) {
        SettingsBlock settings = builtin_block;
        settings.magnify = magnify;
        for (unsigned bit = 0; bit < 5; ++bit) {
          if ((combination >> bit & 1) != 0)
            settings.set(option_bits[bit]);
        }
        ASSERT_EQ(printed(snapshot, settings, false), printed(snapshot, settings, true))
            << entry.path().filename() << " magnify " << int{magnify} << " options "
            << int{settings.options};
      }
    }
  }
  EXPECT_EQ(samples, 9);  // five graphics screens, four text screens
}

}  // namespace
}  // namespace huetrace
