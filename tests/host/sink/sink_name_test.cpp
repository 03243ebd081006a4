#include "host/sink/sink_name.h"

#include <gtest/gtest.h>

namespace huetrace::host {
namespace {

TEST(SinkName, NamesAKindAndWhatItWritesTo) {
  const struct {
    const char* text;
    SinkKind kind;
    const char* target;
    std::optional<std::string> path;
  } cases[] = {
      {"file:LPT1.PRN", SinkKind::file, "LPT1.PRN", "LPT1.PRN"},
      {"device:/dev/usb/lp0", SinkKind::device, "/dev/usb/lp0", "/dev/usb/lp0"},
      {"command:lpr -P colour -o raw", SinkKind::command, "lpr -P colour -o raw", std::nullopt},
      {"file:device:x", SinkKind::file, "device:x", "device:x"},
      {"pdf:printouts", SinkKind::pdf, "printouts", std::nullopt},
      {"pdf+prn:/home/me/out", SinkKind::pdf_and_stream, "/home/me/out", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_sink_name(c.text);
    ASSERT_TRUE(std::holds_alternative<SinkName>(parsed)) << c.text;
    const auto& name = std::get<SinkName>(parsed);
    EXPECT_EQ(name.kind, c.kind) << c.text;
    EXPECT_EQ(name.target, c.target) << c.text;
    EXPECT_EQ(name.path(), c.path) << c.text;
    EXPECT_EQ(name.text(), c.text);
  }
}

TEST(SinkName, AKindWithNothingToNameIsASinkNameInError) {
  // htprint's -o treats a text with a kind as a sink name, so "file:" is refused, not a file.
  const auto split = split_sink_name("file:");
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(split->target, "");
  const auto parsed = parse_sink_name("file:");
  ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
  EXPECT_EQ(std::get<std::string>(parsed), "the printer sink 'file:' names nothing");
}

TEST(SinkName, TextsWithNoKindAreNoSinkNames) {
  for (const char* text : {"LPT1.PRN", "lpt:/dev/lp0", "File:x", "c:\\out.prn", ""}) {
    EXPECT_FALSE(split_sink_name(text).has_value()) << text;
    const auto parsed = parse_sink_name(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << text;
    EXPECT_EQ(std::get<std::string>(parsed),
              "a printer sink is file:PATH, device:PATH, command:CMD, pdf:FOLDER or "
              "pdf+prn:FOLDER, not '" +
                  std::string(text) + "'");
  }
}

}  // namespace
}  // namespace huetrace::host
