// SPDX-License-Identifier: MIT
#include "host/link/link_frame.h"

#include <algorithm>
#include <limits>

#include "host/expected/expected.h"

namespace huetrace::host::link {

namespace {

constexpr std::size_t service_payload_size = 2 + settings_size;
constexpr std::size_t key_reply_payload_size = 1;
constexpr std::size_t pid_size = 4;
constexpr std::size_t magic_offset = 0, version_offset = 4, kind_offset = 5, length_offset = 6;

std::uint64_t little_endian_at(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}
std::uint16_t word_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(little_endian_at(bytes, at, 2));
}
std::uint32_t long_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(little_endian_at(bytes, at, 4));
}
std::uint64_t quad_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return little_endian_at(bytes, at, 8);
}
void put_word(FrameBuffer& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

bool payload_length_fits(MessageKind kind, std::size_t length) {
  switch (kind) {
    case MessageKind::service_call:
    case MessageKind::service_reply:
      return length == service_payload_size;
    case MessageKind::key_bytes:
      return length >= 3 && length <= 2 + max_key_bytes;
    case MessageKind::key_reply:
      return length == key_reply_payload_size;
    case MessageKind::status_request:
    case MessageKind::stop_request:
      return length == 0;
    case MessageKind::status_reply:
      return length >= status_fixed_size + status_text_count && length <= max_payload_size;
    case MessageKind::stop_reply:
      return length == pid_size;
  }
  return false;
}

bool known_kind(std::uint8_t kind) {
  return kind >= static_cast<std::uint8_t>(MessageKind::service_call) &&
         kind <= static_cast<std::uint8_t>(MessageKind::stop_reply);
}

// A process id as the kernel gives them: 1 to the largest pid_t.
bool is_process_id(std::uint32_t pid) {
  return pid != 0 && pid <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
}

// Control characters would act on the terminal that shows the text.
bool is_shown_text(std::span<const std::uint8_t> text) {
  return std::none_of(text.begin(), text.end(),
                      [](std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; });
}

// The status's fields in turn, each checked; the payload must end with the last text.
Expected<Status, FrameError> decode_status(std::span<const std::uint8_t> payload) {
  Status status;
  status.pid = long_at(payload, 0);
  if (!is_process_id(status.pid) || payload[4] > static_cast<std::uint8_t>(DumpResult::failed) ||
      payload[5] >= printer_port_count) {
    return Unexpected(FrameError::bad_value);
  }
  status.last_dump = static_cast<DumpResult>(payload[4]);
  status.last_dump_port = payload[5];
  status.last_dump_time = static_cast<std::int64_t>(quad_at(payload, 6));
  if (status.last_dump_time < 0 || (status.last_dump == DumpResult::none &&
                                    (status.last_dump_port != 0 || status.last_dump_time != 0))) {
    return Unexpected(FrameError::bad_value);
  }
  if (payload[14] > 1 || payload[15] >= printer_port_count)
    return Unexpected(FrameError::bad_value);
  status.dump_under_way = payload[14] == 1;
  status.dump_under_way_port = payload[15];
  status.dump_under_way_since = static_cast<std::int64_t>(quad_at(payload, 16));
  if (status.dump_under_way_since < 0 ||
      (!status.dump_under_way &&
       (status.dump_under_way_port != 0 || status.dump_under_way_since != 0))) {
    return Unexpected(FrameError::bad_value);
  }
  std::array<std::string*, status_text_count> texts{&status.screen, &status.keyboard};
  for (std::size_t port = 0; port < printer_port_count; ++port)
    texts[2 + port] = &status.printers[port];
  texts.back() = &status.last_dump_failure;
  std::size_t at = status_fixed_size;
  for (std::string* text : texts) {
    if (at >= payload.size())
      return Unexpected(FrameError::wrong_length);
    const std::size_t length = payload[at++];
    if (length > payload.size() - at)
      return Unexpected(FrameError::wrong_length);
    const auto bytes = payload.subspan(at, length);
    if (!is_shown_text(bytes))
      return Unexpected(FrameError::bad_value);
    text->assign(bytes.begin(), bytes.end());
    at += length;
  }
  if (at != payload.size())
    return Unexpected(FrameError::wrong_length);
  if (status.last_dump_failure.empty() == (status.last_dump == DumpResult::failed))
    return Unexpected(FrameError::bad_value);
  return status;
}

Expected<Message, FrameError> decode_payload(MessageKind kind,
                                             std::span<const std::uint8_t> payload) {
  switch (kind) {
    case MessageKind::service_call:
    case MessageKind::service_reply: {
      SettingsPayload block{};
      std::copy_n(payload.begin() + 2, settings_size, block.begin());
      if (kind == MessageKind::service_call)
        return ServiceCall{word_at(payload, 0), block};
      return ServiceReply{word_at(payload, 0), block};
    }
    case MessageKind::key_bytes: {
      KeyBytes keys;
      keys.spacing_ms = word_at(payload, 0);
      // Longer spacings would let one request hold the queue for hours.
      if (keys.spacing_ms > longest_key_spacing_ms)
        return Unexpected(FrameError::bad_value);
      keys.count = static_cast<std::uint8_t>(payload.size() - 2);
      std::copy(payload.begin() + 2, payload.end(), keys.bytes.begin());
      return keys;
    }
    case MessageKind::key_reply:
      if (payload[0] > static_cast<std::uint8_t>(KeyStatus::busy))
        return Unexpected(FrameError::bad_value);
      return KeyReply{static_cast<KeyStatus>(payload[0])};
    case MessageKind::status_request:
      return StatusRequest{};
    case MessageKind::status_reply: {
      auto status = decode_status(payload);
      if (!status)
        return Unexpected(status.error());
      return std::move(*status);
    }
    case MessageKind::stop_request:
      return StopRequest{};
    case MessageKind::stop_reply:
      if (!is_process_id(long_at(payload, 0)))
        return Unexpected(FrameError::bad_value);
      return StopReply{long_at(payload, 0)};
  }
  return Unexpected(FrameError::unknown_kind);
}

// Writes a message's payload after the header; gives its kind and length.
class PayloadWriter {
 public:
  explicit PayloadWriter(FrameBuffer& out) : out_(out) {}
  void byte(std::uint8_t value) { out_[at_++] = value; }
  void word(std::uint16_t value) { put_le(value, 2); }
  void long_word(std::uint32_t value) { put_le(value, 4); }
  void quad(std::uint64_t value) { put_le(value, 8); }
  void bytes(std::span<const std::uint8_t> values) {
    std::copy(values.begin(), values.end(), out_.begin() + at_);
    at_ += values.size();
  }
  // A length byte and the text, cut to what fits (never inside a UTF-8 sequence); control
  // characters become '?'.
  void text(std::string_view text) {
    std::size_t length = std::min(text.size(), max_status_text);
    while (length < text.size() && length > 0 && (text[length] & 0xC0) == 0x80)
      --length;
    byte(static_cast<std::uint8_t>(length));
    for (const char c : text.substr(0, length)) {
      const auto value = static_cast<std::uint8_t>(c);
      byte(value < 0x20 || value == 0x7F ? '?' : value);
    }
  }
  std::size_t length() const { return at_ - header_size; }

 private:
  void put_le(std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i)
      byte(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  FrameBuffer& out_;
  std::size_t at_ = header_size;
};

MessageKind write_payload(const Message& message, PayloadWriter& out) {
  struct Writer {
    PayloadWriter& out;
    MessageKind operator()(const ServiceCall& call) const {
      out.word(call.ax);
      out.bytes(call.block);
      return MessageKind::service_call;
    }
    MessageKind operator()(const ServiceReply& reply) const {
      out.word(reply.ax);
      out.bytes(reply.block);
      return MessageKind::service_reply;
    }
    MessageKind operator()(const KeyBytes& keys) const {
      out.word(keys.spacing_ms);
      out.bytes(keys.codes().first(std::min<std::size_t>(keys.count, max_key_bytes)));
      return MessageKind::key_bytes;
    }
    MessageKind operator()(const KeyReply& reply) const {
      out.byte(static_cast<std::uint8_t>(reply.status));
      return MessageKind::key_reply;
    }
    MessageKind operator()(const StatusRequest&) const { return MessageKind::status_request; }
    MessageKind operator()(const Status& status) const {
      out.long_word(status.pid);
      out.byte(static_cast<std::uint8_t>(status.last_dump));
      out.byte(status.last_dump_port);
      out.quad(static_cast<std::uint64_t>(status.last_dump_time));
      out.byte(status.dump_under_way ? 1 : 0);
      out.byte(status.dump_under_way_port);
      out.quad(static_cast<std::uint64_t>(status.dump_under_way_since));
      out.text(status.screen);
      out.text(status.keyboard);
      for (const std::string& printer : status.printers)
        out.text(printer);
      out.text(status.last_dump_failure);
      return MessageKind::status_reply;
    }
    MessageKind operator()(const StopRequest&) const { return MessageKind::stop_request; }
    MessageKind operator()(const StopReply& reply) const {
      out.long_word(reply.pid);
      return MessageKind::stop_reply;
    }
  };
  return std::visit(Writer{out}, message);
}

}  // namespace

std::string_view frame_error_text(FrameError error) {
  switch (error) {
    case FrameError::bad_magic:
      return "not a Huetrace link message";
    case FrameError::unsupported_version:
      return "a link message of another version";
    case FrameError::unknown_kind:
      return "a link message of an unknown kind";
    case FrameError::wrong_length:
      return "a link message of the wrong length";
    case FrameError::not_a_service:
      return "a call that the resident service does not serve";
    case FrameError::bad_value:
      return "a link message with a value out of range";
    case FrameError::trailing_bytes:
      return "bytes after the link message";
  }
  return "a malformed link message";
}

DecodeResult decode_frame(std::span<const std::uint8_t> bytes) {
  const std::size_t magic_seen = std::min(bytes.size(), frame_magic.size());
  if (!std::equal(bytes.begin(), bytes.begin() + magic_seen, frame_magic.begin()))
    return FrameError::bad_magic;
  if (bytes.size() > version_offset && bytes[version_offset] != frame_version)
    return FrameError::unsupported_version;
  if (bytes.size() > kind_offset && !known_kind(bytes[kind_offset]))
    return FrameError::unknown_kind;
  if (bytes.size() < header_size)
    return NeedMore{header_size};

  const auto kind = static_cast<MessageKind>(bytes[kind_offset]);
  const std::size_t length = word_at(bytes, length_offset);
  if (!payload_length_fits(kind, length))
    return FrameError::wrong_length;
  const std::size_t total = header_size + length;
  const auto payload = bytes.subspan(header_size, std::min(bytes.size(), total) - header_size);
  if (kind == MessageKind::service_call && payload.size() >= 2 &&
      !is_service_code(word_at(payload, 0))) {
    return FrameError::not_a_service;
  }
  if (bytes.size() < total)
    return NeedMore{total};
  if (bytes.size() > total)
    return FrameError::trailing_bytes;
  auto message = decode_payload(kind, payload);
  if (!message)
    return message.error();
  return Decoded{std::move(*message)};
}

std::size_t encode_frame(const Message& message, FrameBuffer& out) {
  PayloadWriter payload(out);
  const MessageKind kind = write_payload(message, payload);
  std::copy(frame_magic.begin(), frame_magic.end(), out.begin() + magic_offset);
  out[version_offset] = frame_version;
  out[kind_offset] = static_cast<std::uint8_t>(kind);
  put_word(out, length_offset, static_cast<std::uint16_t>(payload.length()));
  return header_size + payload.length();
}

}  // namespace huetrace::host::link
