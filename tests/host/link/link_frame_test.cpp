// SPDX-License-Identifier: MIT
// The link's messages: their bytes as documented, every way a message can be malformed, and
// decoding that never goes past what it was given.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/link/link_frame.h"

namespace huetrace::host::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes header(std::uint8_t kind, std::uint16_t length) {
  return {'H',
          'T',
          'L',
          'K',
          1,
          kind,
          static_cast<std::uint8_t>(length),
          static_cast<std::uint8_t>(length >> 8)};
}
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes counting(std::size_t count, std::uint8_t first) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}
SettingsPayload counting_block() {
  SettingsPayload block{};
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<std::uint8_t>(100 + i);
  return block;
}
Bytes text(std::string_view value) {
  Bytes bytes(1 + value.size(), static_cast<std::uint8_t>(value.size()));
  std::copy(value.begin(), value.end(), bytes.begin() + 1);
  return bytes;
}
Status failed_dump_status() {
  Status status;
  status.pid = 0x01020304;
  status.last_dump = DumpResult::failed;
  status.last_dump_port = 2;
  status.last_dump_time = 0x0000000067000001;
  status.dump_under_way = true;  // the next dump, still with the printer
  status.dump_under_way_port = 1;
  status.dump_under_way_since = 0x0000000067000102;
  status.screen = "tmux:main";
  status.keyboard = "evdev";
  status.printers = {"file:/a", "", "command:lpr"};
  status.last_dump_failure = "no printer";
  return status;
}
// The bytes of failed_dump_status() after the header.
Bytes failed_dump_payload() {
  return Bytes{0x04, 0x03, 0x02, 0x01, 2,    2,    0x01, 0x00, 0x00, 0x67, 0, 0,
               0,    0,    1,    1,    0x02, 0x01, 0x00, 0x67, 0,    0,    0, 0} +
         text("tmux:main") + text("evdev") + text("file:/a") + text("") + text("command:lpr") +
         text("no printer");
}
Bytes encoded(const Message& message) {
  FrameBuffer frame{};
  return Bytes(frame.begin(), frame.begin() + encode_frame(message, frame));
}

TEST(LinkFrame, EachKindHasTheDocumentedBytes) {
  KeyBytes keys;
  keys.spacing_ms = 0x0137;
  keys.count = 4;
  keys.bytes = {0x1D, 0x9D, 0x1D, 0x9D};
  const struct {
    Message message;
    Bytes bytes;
  } cases[] = {
      {ServiceCall{0x5544, counting_block()},
       header(1, 44) + Bytes{0x44, 0x55} + counting(42, 100)},
      {ServiceReply{0x4B58, counting_block()},
       header(2, 44) + Bytes{0x58, 0x4B} + counting(42, 100)},
      {keys, header(3, 6) + Bytes{0x37, 0x01, 0x1D, 0x9D, 0x1D, 0x9D}},
      {KeyReply{KeyStatus::busy}, header(4, 1) + Bytes{1}},
      {StatusRequest{}, header(5, 0)},
      {failed_dump_status(),
       header(6, static_cast<std::uint16_t>(failed_dump_payload().size())) + failed_dump_payload()},
      {StopRequest{}, header(7, 0)},
      {StopReply{0x7FFFFFFF}, header(8, 4) + Bytes{0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& [message, bytes] : cases) {
    EXPECT_EQ(encoded(message), bytes);
    const auto decoded = decode_frame(bytes);
    ASSERT_TRUE(std::holds_alternative<Decoded>(decoded));
    EXPECT_EQ(std::get<Decoded>(decoded).message, message);
  }
}

TEST(LinkFrame, MalformedMessagesAreRefusedWithTheirReason) {
  const Bytes identify = header(1, 44) + Bytes{0x3F, 0x3F} + Bytes(42, 0);
  const struct {
    const char* what;
    Bytes bytes;
    FrameError error;
  } cases[] = {
      {"another magic", Bytes{'H', 'T', 'L', 'X'}, FrameError::bad_magic},
      {"a first byte that is no magic", Bytes{0x00}, FrameError::bad_magic},
      {"version 2", Bytes{'H', 'T', 'L', 'K', 2}, FrameError::unsupported_version},
      {"kind 0", Bytes{'H', 'T', 'L', 'K', 1, 0}, FrameError::unknown_kind},
      {"kind 9", Bytes{'H', 'T', 'L', 'K', 1, 9}, FrameError::unknown_kind},
      {"a service call of 43 bytes", header(1, 43), FrameError::wrong_length},
      {"an oversized length", header(2, 0xFFFF), FrameError::wrong_length},
      {"no keyboard bytes", header(3, 2), FrameError::wrong_length},
      {"65 keyboard bytes", header(3, 67), FrameError::wrong_length},
      {"a key reply of 2 bytes", header(4, 2), FrameError::wrong_length},
      {"a BIOS key read", header(1, 44) + Bytes{0x00, 0x00}, FrameError::not_a_service},
      {"a call of 0x3F40", header(1, 44) + Bytes{0x40, 0x3F}, FrameError::not_a_service},
      {"a key status of 2", header(4, 1) + Bytes{2}, FrameError::bad_value},
      {"keys 10001 ms apart", header(3, 3) + Bytes{0x11, 0x27, 0x1D}, FrameError::bad_value},
      {"a second message behind the first", identify + Bytes{'H'}, FrameError::trailing_bytes},
      {"a status request with a payload", header(5, 1), FrameError::wrong_length},
      {"a stop reply of 3 bytes", header(8, 3), FrameError::wrong_length},
      {"a stop reply for process 0", header(8, 4) + Bytes{0, 0, 0, 0}, FrameError::bad_value},
      {"a stop reply for process 2^31", header(8, 4) + Bytes{0, 0, 0, 0x80}, FrameError::bad_value},
  };
  for (const auto& [what, bytes, error] : cases) {
    const auto decoded = decode_frame(bytes);
    ASSERT_TRUE(std::holds_alternative<FrameError>(decoded)) << what;
    EXPECT_EQ(std::get<FrameError>(decoded), error) << what;
    EXPECT_FALSE(frame_error_text(error).empty());
  }
}

// A status's fields are checked against each other and against the payload's length.
TEST(LinkFrame, MalformedStatusesAreRefused) {
  const Bytes good = failed_dump_payload();
  const auto changed = [&](std::size_t at, std::uint8_t value) {
    Bytes bytes = good;
    bytes[at] = value;
    return bytes;
  };
  const std::size_t screen_at = status_fixed_size, failure_at = good.size() - 11;
  Bytes none_with_reason = changed(4, 0);
  std::fill(none_with_reason.begin() + 5, none_with_reason.begin() + 14, 0);
  const struct {
    const char* what;
    Bytes payload;
    FrameError error;
  } cases[] = {
      {"process 0",
       [&] {
         Bytes bytes = good;
         std::fill_n(bytes.begin(), 4, 0);
         return bytes;
       }(),
       FrameError::bad_value},
      {"dump result 3", changed(4, 3), FrameError::bad_value},
      {"port LPT4", changed(5, 3), FrameError::bad_value},
      {"a time before 1970", changed(13, 0x80), FrameError::bad_value},
      {"no dump yet, but a port", changed(4, 0), FrameError::bad_value},
      {"no dump yet, but a reason", none_with_reason, FrameError::bad_value},
      {"an under-way flag of 2", changed(14, 2), FrameError::bad_value},
      {"a dump under way on LPT4", changed(15, 3), FrameError::bad_value},
      {"a dump under way since before 1970", changed(23, 0x80), FrameError::bad_value},
      {"no dump under way, but a port and a time", changed(14, 0), FrameError::bad_value},
      {"a failure without a reason",
       [&] {
         Bytes bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(failure_at));
         return bytes + text("");
       }(),
       FrameError::bad_value},
      {"a printed dump with a reason", changed(4, 1), FrameError::bad_value},
      {"an escape in a text", changed(screen_at + 1, 0x1B), FrameError::bad_value},
      {"DEL in a text", changed(screen_at + 1, 0x7F), FrameError::bad_value},
      {"a text longer than the payload", changed(failure_at, 11), FrameError::wrong_length},
      {"a byte after the last text", good + Bytes{'x'}, FrameError::wrong_length},
      {"the last text missing",
       Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(failure_at)),
       FrameError::wrong_length},
  };
  for (const auto& [what, payload, error] : cases) {
    const auto decoded =
        decode_frame(header(6, static_cast<std::uint16_t>(payload.size())) + payload);
    ASSERT_TRUE(std::holds_alternative<FrameError>(decoded)) << what;
    EXPECT_EQ(std::get<FrameError>(decoded), error) << what;
  }
}

// What the resident copy says of itself must reach the terminal that shows it as text.
TEST(LinkFrame, StatusTextsAreCutWholeAndRidOfControlCharacters) {
  Status status = failed_dump_status();
  status.screen = std::string(254, 'a') + "\xC3\xA9";  // the last letter's second byte is the 256th
  status.keyboard = "evdev\x1B[2J";
  const auto decoded = decode_frame(encoded(status));
  ASSERT_TRUE(std::holds_alternative<Decoded>(decoded));
  const auto& got = std::get<Status>(std::get<Decoded>(decoded).message);
  EXPECT_EQ(got.screen, std::string(254, 'a'));
  EXPECT_EQ(got.keyboard, "evdev?[2J");
}

TEST(LinkFrame, EveryShortPrefixOfAMessageAsksForTheRest) {
  KeyBytes keys;
  keys.count = 64;
  for (const Bytes& whole : {encoded(ServiceCall{0x5354, counting_block()}), encoded(keys),
                             encoded(failed_dump_status())}) {
    for (std::size_t length = 0; length < whole.size(); ++length) {
      const auto decoded = decode_frame({whole.data(), length});
      ASSERT_TRUE(std::holds_alternative<NeedMore>(decoded)) << length;
      const std::size_t total = std::get<NeedMore>(decoded).total;
      EXPECT_EQ(total, length < header_size ? header_size : whole.size()) << length;
    }
  }
}

TEST(LinkFrame, MangledMessagesDecodeOnlyToWhatTheyEncode) {
  std::mt19937 random(7);
  const Bytes messages[] = {encoded(ServiceCall{0x3F3F, counting_block()}),
                            encoded(failed_dump_status())};
  for (int round = 0; round < 20000; ++round) {
    Bytes bytes = messages[round % 2];
    bytes.resize(random() % (max_frame_size + 8));
    for (auto& byte : bytes) {
      if (random() % 8 == 0)
        byte = static_cast<std::uint8_t>(random());
    }
    const auto decoded = decode_frame(bytes);
    if (const auto* message = std::get_if<Decoded>(&decoded)) {
      EXPECT_EQ(encoded(message->message), bytes);
    }
  }
}

}  // namespace
}  // namespace huetrace::host::link
