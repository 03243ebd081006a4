// SPDX-License-Identifier: MIT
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
      {"file:tcp:x", SinkKind::file, "tcp:x", "tcp:x"},
      {"socket:printer.example:9100", SinkKind::socket, "printer.example:9100", std::nullopt},
      {"pdf:printouts", SinkKind::pdf, "printouts", std::nullopt},
      {"pdf+prn:/home/me/out", SinkKind::pdf_and_stream, "/home/me/out", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_sink_name(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    const auto& name = *parsed;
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
  ASSERT_TRUE(!parsed.has_value());
  EXPECT_EQ(parsed.error(), "the printer sink 'file:' names nothing");
}

TEST(SinkName, TextsWithNoKindAreNoSinkNames) {
  const std::string kinds =
      "a printer sink is file:PATH, device:PATH, command:CMD, pdf:FOLDER, pdf+prn:FOLDER or "
      "socket:HOST[:PORT]";
  for (const char* text : {"LPT1.PRN", "./tcp:x", "9100:x", ""}) {
    EXPECT_FALSE(starts_with_kind_word(text)) << text;
    const auto parsed = parse_sink_name(text);
    ASSERT_TRUE(!parsed.has_value()) << text;
    EXPECT_EQ(parsed.error(), kinds + ", not '" + std::string(text) + "'");
  }
  // A word and a colon stand where a kind does: a kind not known is refused.
  for (const std::string text : {"tcp:printer:9100", "lpt:/dev/lp0", "File:x", "c:\\out.prn"}) {
    EXPECT_TRUE(starts_with_kind_word(text)) << text;
    EXPECT_FALSE(split_sink_name(text).has_value()) << text;
    const auto parsed = parse_sink_name(text);
    ASSERT_TRUE(!parsed.has_value()) << text;
    const std::string word = text.substr(0, text.find(':') + 1);
    EXPECT_EQ(parsed.error(),
              "'" + word + "' in '" + text + "' is no kind of printer sink: " + kinds);
  }
}

TEST(SinkName, SocketNamesAHostAndAPortThe9100OfRawPrintingUnlessGiven) {
  const struct {
    const char* target;
    const char* host;
    const char* port;
  } addresses[] = {
      {"printer.example", "printer.example", "9100"},
      {"printer.example:9101", "printer.example", "9101"},
      {"192.0.2.7:65535", "192.0.2.7", "65535"},
      {"[::1]", "::1", "9100"},
      {"[2001:db8::7]:1", "2001:db8::7", "1"},
  };
  for (const auto& a : addresses) {
    const auto parsed = parse_socket_address(a.target);
    ASSERT_TRUE(parsed.has_value()) << a.target;
    const auto& address = *parsed;
    EXPECT_EQ(address.host, a.host) << a.target;
    EXPECT_EQ(address.port, a.port) << a.target;
    EXPECT_TRUE(parse_sink_name(std::string("socket:") + a.target).has_value());
  }
  EXPECT_EQ((*parse_socket_address("[::1]:631")).text(), "[::1]:631");

  const struct {
    const char* target;
    const char* reason;
  } refused[] = {
      {"::1", "an IPv6 address is written in brackets"},
      {"2001:db8::7:9100", "an IPv6 address is written in brackets"},
      {":9100", "no printer host is named"},
      {"[]:9100", "'' in brackets is no IPv6 address"},
      {"[printer]", "'printer' in brackets is no IPv6 address"},
      {"[::1", "an IPv6 address ends in ']'"},
      {"[::1]9100", "after an IPv6 address in brackets comes :PORT or nothing"},
      {"printer:", "the port '' is no number"},
      {"printer:0", "the port '0' is no number"},
      {"printer:65536", "the port '65536' is no number"},
      {"printer:09100", "the port '09100' is no number"},
      {"printer:ipp", "the port 'ipp' is no number"},
      {"printer:+1", "the port '+1' is no number"},
  };
  for (const auto& r : refused) {
    const auto parsed = parse_sink_name(std::string("socket:") + r.target);
    ASSERT_TRUE(!parsed.has_value()) << r.target;
    EXPECT_NE(parsed.error().find(r.reason), std::string::npos) << parsed.error();
  }
}

}  // namespace
}  // namespace huetrace::host
