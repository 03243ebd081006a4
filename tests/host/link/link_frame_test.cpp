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
      {"kind 5", Bytes{'H', 'T', 'L', 'K', 1, 5}, FrameError::unknown_kind},
      {"a service call of 43 bytes", header(1, 43), FrameError::wrong_length},
      {"an oversized length", header(2, 0xFFFF), FrameError::wrong_length},
      {"no keyboard bytes", header(3, 2), FrameError::wrong_length},
      {"65 keyboard bytes", header(3, 67), FrameError::wrong_length},
      {"a key reply of 2 bytes", header(4, 2), FrameError::wrong_length},
      {"a BIOS key read", header(1, 44) + Bytes{0x00, 0x00}, FrameError::not_a_service},
      {"a call of 0x3F40", header(1, 44) + Bytes{0x40, 0x3F}, FrameError::not_a_service},
      {"a key status of 2", header(4, 1) + Bytes{2}, FrameError::bad_value},
      {"a second message behind the first", identify + Bytes{'H'}, FrameError::trailing_bytes},
  };
  for (const auto& [what, bytes, error] : cases) {
    const auto decoded = decode_frame(bytes);
    ASSERT_TRUE(std::holds_alternative<FrameError>(decoded)) << what;
    EXPECT_EQ(std::get<FrameError>(decoded), error) << what;
    EXPECT_FALSE(frame_error_text(error).empty());
  }
}

TEST(LinkFrame, EveryShortPrefixOfAMessageAsksForTheRest) {
  KeyBytes keys;
  keys.count = 64;
  for (const Bytes& whole : {encoded(ServiceCall{0x5354, counting_block()}), encoded(keys)}) {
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
  for (int round = 0; round < 20000; ++round) {
    Bytes bytes = encoded(ServiceCall{0x3F3F, counting_block()});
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
