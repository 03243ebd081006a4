// SPDX-License-Identifier: MIT
// The messages of the resident link: what travels on the Unix socket between a resident HT and
// the processes that call it (a second `ht`, `htcfg`, `htkeys`).
//
// Every message is an 8-byte header and a payload whose length the kind fixes:
//   bytes 0-3  magic "HTLK"
//   byte  4    version (1)
//   byte  5    kind
//   bytes 6-7  payload length, low byte first
// A connection carries one request and its reply. Anything else (another magic or version, an
// unknown kind, a length the kind does not have, a call the service interrupt does not serve, a
// field out of range, bytes after the request) is malformed and the connection is dropped.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "pc/common/settings/resident_service.h"
#include "pc/common/settings/settings_block.h"
#include "platform/pc_layout.h"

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
  service_call = 1,    // AX and the 42 bytes at DS:SI, to the resident copy
  service_reply = 2,   // AX and the 42 bytes at DS:SI after the call
  key_bytes = 3,       // scan-code bytes for the resident machine's keyboard controller
  key_reply = 4,       // once the bytes are in the keyboard controller, or that they were not taken
  status_request = 5,  // how the resident copy is
  status_reply = 6,    // its process, what it prints from and to, its last dump
  stop_request = 7,    // to end the resident copy
  stop_reply = 8,      // the process that is ending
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

// Payload: the spacing between bytes in milliseconds (2 bytes, at most
// `longest_key_spacing_ms`), then 1 to 64 bytes.
inline constexpr std::uint16_t longest_key_spacing_ms = 10000;
struct KeyBytes {
  std::uint16_t spacing_ms = 0;
  std::uint8_t count = 0;
  std::array<std::uint8_t, max_key_bytes> bytes{};
  std::span<const std::uint8_t> codes() const { return {bytes.data(), count}; }
  friend bool operator==(const KeyBytes&, const KeyBytes&) = default;
};

// How long feeding `keys` takes from its first byte to its last.
constexpr std::chrono::milliseconds feed_time(const KeyBytes& keys) {
  return std::chrono::milliseconds(keys.spacing_ms) * (keys.count > 0 ? keys.count - 1 : 0);
}

// The resident copy answers a key request once its last byte is in the keyboard controller, so a
// sender knows its keys were pressed before it goes on. The bytes of earlier senders are fed
// first, each sender's whole; a request that would wait longer than this for them is not taken.
inline constexpr std::chrono::milliseconds longest_wait_for_earlier_keys{10000};

enum class KeyStatus : std::uint8_t { fed = 0, busy = 1 };
// Payload: the status byte.
struct KeyReply {
  KeyStatus status = KeyStatus::fed;
  friend bool operator==(const KeyReply&, const KeyReply&) = default;
};

// No payload.
struct StatusRequest {
  friend bool operator==(const StatusRequest&, const StatusRequest&) = default;
};

enum class DumpResult : std::uint8_t { none = 0, printed = 1, failed = 2 };

// Payload: the process id (4 bytes), the last dump's result (1 byte), its port (1 byte, 0 is
// LPT1) and its time (8 bytes, seconds since 1970 UTC), whether a dump is under way (1 byte, 0
// or 1), its port (1 byte) and since when (8 bytes), then the texts in this order, each a length
// byte and that many bytes, none of them a control character: the screen, the keyboard, the
// printer of each port, why the last dump failed. A dump that has not happened has port 0,
// time 0 and no reason; only a failed one has a reason. No dump under way: port 0 and time 0.
struct Status {
  std::uint32_t pid = 0;
  DumpResult last_dump = DumpResult::none;
  std::uint8_t last_dump_port = 0;
  std::int64_t last_dump_time = 0;
  bool dump_under_way = false;
  std::uint8_t dump_under_way_port = 0;
  std::int64_t dump_under_way_since = 0;
  std::string screen;
  std::string keyboard;
  std::array<std::string, printer_port_count> printers;
  std::string last_dump_failure;
  friend bool operator==(const Status&, const Status&) = default;
};
inline constexpr std::size_t status_text_count = 3 + printer_port_count;
inline constexpr std::size_t max_status_text = 255;  // longer texts are cut when encoded

// No payload.
struct StopRequest {
  friend bool operator==(const StopRequest&, const StopRequest&) = default;
};
// Payload: the id of the process that is ending (4 bytes).
struct StopReply {
  std::uint32_t pid = 0;
  friend bool operator==(const StopReply&, const StopReply&) = default;
};

using Message = std::variant<ServiceCall, ServiceReply, KeyBytes, KeyReply, StatusRequest, Status,
                             StopRequest, StopReply>;

inline constexpr std::size_t status_fixed_size = 4 + 1 + 1 + 8 + 1 + 1 + 8;
inline constexpr std::size_t max_payload_size =
    status_fixed_size + status_text_count * (1 + max_status_text);
inline constexpr std::size_t max_frame_size = header_size + max_payload_size;
using FrameBuffer = std::array<std::uint8_t, max_frame_size>;
// What a request can be at most: what the resident copy reads from its callers.
inline constexpr std::size_t max_request_frame_size = header_size + 2 + max_key_bytes;
using RequestBuffer = std::array<std::uint8_t, max_request_frame_size>;

enum class FrameError {
  bad_magic,
  unsupported_version,
  unknown_kind,
  wrong_length,    // a payload length the kind does not have
  not_a_service,   // a call whose AX is not one of the three service codes
  bad_value,       // a field out of range (a key status, a process id, a dump result, a text)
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
