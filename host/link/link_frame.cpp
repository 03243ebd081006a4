#include "host/link/link_frame.h"

#include <algorithm>

namespace huetrace::host::link {

namespace {

constexpr std::size_t service_payload_size = 2 + settings_size;
constexpr std::size_t key_reply_payload_size = 1;
constexpr std::size_t magic_offset = 0, version_offset = 4, kind_offset = 5, length_offset = 6;

std::uint16_t word_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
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
  }
  return false;
}

bool known_kind(std::uint8_t kind) {
  return kind >= static_cast<std::uint8_t>(MessageKind::service_call) &&
         kind <= static_cast<std::uint8_t>(MessageKind::key_reply);
}

Message decode_payload(MessageKind kind, std::span<const std::uint8_t> payload) {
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
      keys.count = static_cast<std::uint8_t>(payload.size() - 2);
      std::copy(payload.begin() + 2, payload.end(), keys.bytes.begin());
      return keys;
    }
    case MessageKind::key_reply:
      break;
  }
  return KeyReply{static_cast<KeyStatus>(payload[0])};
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
  if (kind == MessageKind::key_reply && payload[0] > static_cast<std::uint8_t>(KeyStatus::busy))
    return FrameError::bad_value;
  return Decoded{decode_payload(kind, payload)};
}

std::size_t encode_frame(const Message& message, FrameBuffer& out) {
  std::size_t length = 0;
  MessageKind kind = MessageKind::service_call;
  const std::size_t payload = header_size;
  if (const auto* call = std::get_if<ServiceCall>(&message)) {
    kind = MessageKind::service_call;
    put_word(out, payload, call->ax);
    std::copy(call->block.begin(), call->block.end(), out.begin() + payload + 2);
    length = service_payload_size;
  } else if (const auto* reply = std::get_if<ServiceReply>(&message)) {
    kind = MessageKind::service_reply;
    put_word(out, payload, reply->ax);
    std::copy(reply->block.begin(), reply->block.end(), out.begin() + payload + 2);
    length = service_payload_size;
  } else if (const auto* keys = std::get_if<KeyBytes>(&message)) {
    kind = MessageKind::key_bytes;
    put_word(out, payload, keys->spacing_ms);
    const auto codes = keys->codes().first(std::min<std::size_t>(keys->count, max_key_bytes));
    std::copy(codes.begin(), codes.end(), out.begin() + payload + 2);
    length = 2 + codes.size();
  } else {
    kind = MessageKind::key_reply;
    out[payload] = static_cast<std::uint8_t>(std::get<KeyReply>(message).status);
    length = key_reply_payload_size;
  }
  std::copy(frame_magic.begin(), frame_magic.end(), out.begin() + magic_offset);
  out[version_offset] = frame_version;
  out[kind_offset] = static_cast<std::uint8_t>(kind);
  put_word(out, length_offset, static_cast<std::uint16_t>(length));
  return header_size + length;
}

}  // namespace huetrace::host::link
