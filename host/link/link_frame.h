// The messages of the resident link: what travels on the Unix socket between a resident HT and
// the processes that call it (a second `ht`, `htcfg`, `htkeys`).
//
// Every message is an 8-byte header and a payload whose length the kind fixes:
//   bytes 0-3  magic "HTLK"
//   byte  4    version (1)
//   byte  5    kind
//   bytes 6-7  payload length, low byte first
// A connection carries one request and its reply. Anything else (another magic or version, an
// unknown kind, a length the kind does not have, a call the service interrupt does not serve,
// bytes after the request) is malformed and the connection is dropped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "common/settings/resident_service.h"
#include "common/settings/settings_block.h"

namespace huetrace::host::link {

inline constexpr std::array<std::uint8_t, 4> frame_magic = {'H', 'T', 'L', 'K'};
inline constexpr std::uint8_t frame_version = 1;
inline constexpr std::size_t header_size = 8;

// The function codes of the service interrupt are what the link carries (in AX), unchanged.
constexpr bool is_service_code(std::uint16_t ax) {
  return ax == service_function::identify || ax == service_function::put_settings ||
         ax == service_function::get_settings;
}

inline constexpr std::size_t settings_size = huetrace::settings_size;
using SettingsPayload = SettingsBytes;
inline constexpr std::size_t max_key_bytes = 64;

enum class MessageKind : std::uint8_t {
  service_call = 1,   // AX and the 42 bytes at DS:SI, to the resident copy
  service_reply = 2,  // AX and the 42 bytes at DS:SI after the call
  key_bytes = 3,      // scan-code bytes for the resident machine's keyboard controller
  key_reply = 4,      // whether the bytes were taken
};

// Payload: AX (2 bytes), then the 42 bytes.
struct ServiceCall {
  std::uint16_t ax = 0;
  SettingsPayload block{};
  friend bool operator==(const ServiceCall&, const ServiceCall&) = default;
};
struct ServiceReply {
  std::uint16_t ax = 0;
  SettingsPayload block{};
  friend bool operator==(const ServiceReply&, const ServiceReply&) = default;
};

// Payload: the spacing between bytes in milliseconds (2 bytes), then 1 to 64 bytes.
struct KeyBytes {
  std::uint16_t spacing_ms = 0;
  std::uint8_t count = 0;
  std::array<std::uint8_t, max_key_bytes> bytes{};
  std::span<const std::uint8_t> codes() const { return {bytes.data(), count}; }
  friend bool operator==(const KeyBytes&, const KeyBytes&) = default;
};

enum class KeyStatus : std::uint8_t { accepted = 0, busy = 1 };
// Payload: the status byte.
struct KeyReply {
  KeyStatus status = KeyStatus::accepted;
  friend bool operator==(const KeyReply&, const KeyReply&) = default;
};

using Message = std::variant<ServiceCall, ServiceReply, KeyBytes, KeyReply>;

inline constexpr std::size_t max_payload_size = 2 + max_key_bytes;
inline constexpr std::size_t max_frame_size = header_size + max_payload_size;
using FrameBuffer = std::array<std::uint8_t, max_frame_size>;

enum class FrameError {
  bad_magic,
  unsupported_version,
  unknown_kind,
  wrong_length,    // a payload length the kind does not have
  not_a_service,   // a call whose AX is not one of the three service codes
  bad_value,       // a key status the protocol does not know
  trailing_bytes,  // more than one message
};
std::string_view frame_error_text(FrameError error);

// Bytes so far are the start of a message; this many in all are needed to know more.
struct NeedMore {
  std::size_t total = 0;
};
struct Decoded {
  Message message;
};
using DecodeResult = std::variant<Decoded, NeedMore, FrameError>;

// Decodes the one message that `bytes` must hold, checking each field as soon as it arrived.
DecodeResult decode_frame(std::span<const std::uint8_t> bytes);

// The frame of `message` at the start of `out`; gives its length.
std::size_t encode_frame(const Message& message, FrameBuffer& out);

}  // namespace huetrace::host::link
